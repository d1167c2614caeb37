#pragma once
// Stand-in for the "Unity" network's client package, behaving as the sandbox says. It is
// started with a game id and a test-mode flag and loads its units by itself: a unit id
// becomes known to it the first time it is asked about (readiness or show) and from then
// on it keeps an ad of that unit ready, loading a new one after every show; `Load` replaces
// a unit's ad with a fresh one. A failed load is tried again at the next readiness
// question. Every listener receives every callback, which names its unit where it has one
// (a failed load does, a general error does not); callbacks arrive on the sandbox's worker.
// Which kind a unit is belongs to the network's dashboard; the sandbox shows a unit whose
// id contains "reward", "Reward" or "_rv" as a rewarded video, any other as an interstitial.
#include <functional>
#include <memory>
#include <string>
#include "ads/networks/Sandbox.h"

namespace Vessa::advertisement::sandbox {

enum class UnityShowResult { Failed, Skipped, Finished };
enum class UnityBannerPosition { TopCenter, BottomCenter };

struct UnityAdsListener {
    std::function<void(const std::string& placementId)> OnUnityAdsReady;
    std::function<void(const std::string& message)> OnUnityAdsDidError;  ///< an error of no unit in particular
    std::function<void(const std::string& placementId, const std::string& message)> OnUnityAdsFailedToLoad;
    std::function<void(const std::string& placementId)> OnUnityAdsDidStart;
    std::function<void(const std::string& placementId, UnityShowResult result)> OnUnityAdsDidFinish;
};

struct UnityBannerLoadOptions {
    std::function<void()> loadCallback;
    std::function<void(const std::string& message)> errorCallback;
};

struct UnityBannerOptions {
    std::function<void()> showCallback;
    std::function<void()> hideCallback;
};

class UnityAds {
public:
    static void Initialize(const std::string& gameId, bool testMode);
    /// Whether ads may be personalised; given before the start and whenever the player
    /// changes it, and carried by every request from then on.
    static void setConsent(AdConsent consent);
    /// Adds a listener. `owner` is the listener's liveness: once it has expired the
    /// listener is dropped.
    static void AddListener(std::weak_ptr<void> owner, UnityAdsListener listener);
    /// True when an ad of the unit is ready; asking makes the unit known.
    [[nodiscard]] static bool IsReady(const std::string& placementId);
    static void Show(const std::string& placementId);
    /// Drops the unit's ready ad, if any, and loads a fresh one (unless one is on its way).
    static void Load(const std::string& placementId);

    struct Banner {
        static void SetPosition(UnityBannerPosition position);
        static void Load(const std::string& placementId, const UnityBannerLoadOptions& options);
        static void Show(const std::string& placementId, const UnityBannerOptions& options);
        /// Takes the banner off screen (hide callback) and, with `destroy`, forgets it.
        static void Hide(bool destroy);
    };

    [[nodiscard]] static bool initialized();
    [[nodiscard]] static std::string gameId();
    [[nodiscard]] static bool testMode();
    [[nodiscard]] static int listenerCount();
    /// Raises the error callback in every listener (tests).
    static void raiseError(const std::string& message);
    static void reset();
};

}  // namespace Vessa::advertisement::sandbox
