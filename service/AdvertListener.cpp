/*
 * Walks a host's components in order and turns the first listener not yet removed into a weak
 * handle.
 */
#include "service/AdvertListener.h"

#include "engine/core/GameObject.h"

namespace Vessa::advertisement {

AdvertListenerRef findAdvertListener(eng::GameObject* host) {
    if (!host) return {};
    for (const auto& c : host->components())
        if (!c->removed())
            if (auto* l = dynamic_cast<AdvertListener*>(c.get())) {
                // An empty handle tests false, so a listener without a lasting receiver falls
                // through to its own token.
                if (AdvertListenerRef lasting = l->lastingReceiver()) return lasting;
                return AdvertListenerRef(l, c->aliveToken());
            }
    return {};
}

}  // namespace Vessa::advertisement
