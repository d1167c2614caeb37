#pragma once
// The game's receiver of placement events. Implemented by screen components (the in-level
// canvas, the lose panel), so the ad layer keeps it only as a weak handle: once the
// component's scene has ended the handle reads as gone and events are dropped. A listener
// whose events must still arrive after its scene has ended names a receiver that lives
// longer (`lastingReceiver`), and the ad layer holds that one instead.
#include <string>
#include "engine/core/ObjectRef.h"

namespace eng {
class GameObject;
}

namespace Vessa::advertisement {

class AdvertListener;
/// Weak handle to an AdvertListener.
using AdvertListenerRef = eng::Weak<AdvertListener>;

class AdvertListener {
public:
    virtual ~AdvertListener() = default;
    /// `type` is the placement's ad type code (2 banner, 3 interstitial, 5 rewarded video...),
    /// `position` the placement name.
    virtual void onAdLoaded(int type, const std::string& position) = 0;
    virtual void onAdShowed(int type, const std::string& position) = 0;
    virtual void onAdClicked(int type, const std::string& position) = 0;
    virtual void onAdRewarded(int type, const std::string& position) = 0;
    virtual void onAdError(int type, const std::string& position, const std::string& error) = 0;
    virtual void onAdFinished(int type, const std::string& position) = 0;
    /// The receiver held in this listener's place; empty (the default): this one, weakly.
    [[nodiscard]] virtual AdvertListenerRef lastingReceiver() const { return {}; }
};

/// The handle of a component (or any object with an `aliveToken()`) that implements
/// AdvertListener, or of its lasting receiver; empty for nullptr.
template <class T>
AdvertListenerRef advertListenerOf(T* listener) {
    if (!listener) return {};
    if (AdvertListenerRef lasting = static_cast<AdvertListener*>(listener)->lastingReceiver()) return lasting;
    return AdvertListenerRef(static_cast<AdvertListener*>(listener), listener->aliveToken());
}

/// The first component of `host` that implements AdvertListener (or its lasting
/// receiver); empty when none.
AdvertListenerRef findAdvertListener(eng::GameObject* host);

}  // namespace Vessa::advertisement
