#pragma once
// Who each of the nine network adapters is: its ad type, network key, controller name (the
// first word of its log lines and its own log tag) and, for Admob, the network's published
// sample unit used in debug mode. One row per adapter; the adapters take theirs at
// construction.
#include <cstdint>

namespace Vessa::advertisement {

enum class AdvertAdapter {
    TopOnBanner,
    TopOnInterstitial,
    TopOnRewardedVideo,
    AdmobBanner,
    AdmobInterstitial,
    AdmobRewardedVideo,
    UnityBanner,
    UnityInterstitial,
    UnityRewardedVideo,
};

struct AdvertAdapterIdentity {
    std::int32_t type;           ///< ad type code: 2 banner, 3 interstitial, 5 rewarded video
    const char* source;          ///< network key
    const char* controllerName;  ///< `m_controllerName` and the adapter's log tag
    const char* testId;          ///< sample unit for debug mode; nullptr when the network has none
};

[[nodiscard]] const AdvertAdapterIdentity& advertAdapterIdentity(AdvertAdapter adapter);

}  // namespace Vessa::advertisement
