#pragma once
// An ad network family: how the ad layer starts a network, gives it the player's consent,
// resets its client and makes its adapters, one per ad type. Each family is defined in its
// own file and listed once in the registry (ads/AdvertNetworkFamilies.cpp); the manager,
// the placements, the report, the inspector and the consent walk the registry and never
// name a network. The log lines and analytics of a family stay in its adapters.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include "ads/AdvertEntry.h"
#include "ads/networks/Sandbox.h"
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

class AdvertBaseController;

/// Who an adapter is: its ad type, network key, controller name (the first word of its log
/// lines and its own log tag) and the network's sample unit used in debug mode.
struct AdvertAdapterIdentity {
    std::int32_t type;           ///< ad type code: 2 banner, 3 interstitial, 5 rewarded video
    const char* source;          ///< network key
    const char* controllerName;  ///< `m_controllerName` and the adapter's log tag
    const char* testId;          ///< sample unit for debug mode; nullptr when the network has none
};

/// Makes the adapter of one ad entry of a placement.
using AdvertControllerFactory = std::unique_ptr<AdvertBaseController> (*)(const AdvertEntry& cfgObj,
                                                                          const OptString& appName,
                                                                          const OptString& appDesc, bool ifDebug);

struct AdvertNetworkFamily {
    /// Network key: a vendor's "name" and an ad entry's "source" in the ad configuration.
    const char* source;
    /// Starts the client for a vendor entry (not for a "notinit" one) with its "appid", the
    /// debug flag and the consent in force. False: the entry is refused (the family said
    /// why) and the vendor is not recorded.
    bool (*start)(const OptString& appId, bool ifDebug, sandbox::AdConsent consent);
    /// Gives the client the player's answer; nullptr for a family that personalises nothing.
    void (*setConsent)(sandbox::AdConsent consent);
    /// The client has been started.
    bool (*started)();
    /// Forgets the client's state (`Sandbox::reset`).
    void (*reset)();
    /// The "appid" as log lines and reports show it; nullptr: unchanged.
    std::string (*shownAppId)(const std::string& appId);
    /// The adapters by ad type; nullptr where the family serves no such ad. Interstitial
    /// also serves full-screen video placements (type 6).
    AdvertControllerFactory banner;
    AdvertControllerFactory interstitial;
    AdvertControllerFactory rewardedVideo;
    /// Its requests are decided by the sandbox's behaviour (a "networks" key of adsandbox.json).
    bool sandboxed;
};

/// Every family, in the registry's order.
[[nodiscard]] std::span<const AdvertNetworkFamily* const> advertNetworkFamilies();
/// The family of a network key; nullptr when none has it.
[[nodiscard]] const AdvertNetworkFamily* findAdvertNetworkFamily(const std::string& source);
/// The family's factory for an ad type code; nullptr when it serves none of that type.
[[nodiscard]] AdvertControllerFactory advertControllerFactory(const AdvertNetworkFamily& family, int type);
/// "appid" of `source` as it may be shown (masked by its family where it holds a secret).
[[nodiscard]] std::string advertShownAppId(const std::string& source, const std::string& appId);

/// The adapter factory of a controller class constructed from (entry, names, debug flag).
template <class Controller>
std::unique_ptr<AdvertBaseController> makeAdvertController(const AdvertEntry& cfgObj, const OptString& appName,
                                                           const OptString& appDesc, bool ifDebug) {
    return std::make_unique<Controller>(cfgObj, appName, appDesc, ifDebug);
}

}  // namespace Vessa::advertisement
