#pragma once
// Stand-in for the TopOn client package, behaving as the sandbox says. It keeps ONE
// receiver per kind of ad (banner, interstitial, rewarded video): setting a receiver
// replaces the previous one, so the last one set gets the callbacks of every unit of its
// kind. Callbacks arrive on the sandbox's worker thread.
#include <functional>
#include <map>
#include <string>
#include "ads/networks/Sandbox.h"

namespace Vessa::advertisement::sandbox {

/// A callback about one unit, and one about a unit's failure with the network's code and text.
using TopOnUnitCallback = std::function<void(const std::string& id)>;
using TopOnUnitFailure = std::function<void(const std::string& id, const std::string& code, const std::string& msg)>;

struct TopOnBannerReceiver {
    TopOnUnitCallback loaded;
    TopOnUnitFailure loadFailed;
    TopOnUnitCallback impression;
    TopOnUnitCallback clicked;
    TopOnUnitCallback autoRefresh;
    TopOnUnitFailure autoRefreshFailed;
    TopOnUnitCallback closed;
    TopOnUnitCallback closeButtonTapped;
};

struct TopOnInterstitialReceiver {
    TopOnUnitCallback loaded;
    TopOnUnitFailure loadFailed;
    TopOnUnitCallback shown;
    TopOnUnitCallback showFailed;
    TopOnUnitCallback clicked;
    TopOnUnitCallback closed;
    TopOnUnitCallback videoStarted;
    TopOnUnitCallback videoEnded;
    TopOnUnitFailure videoFailed;
};

struct TopOnRewardedVideoReceiver {
    TopOnUnitCallback loaded;
    TopOnUnitFailure loadFailed;
    TopOnUnitCallback playStarted;
    TopOnUnitCallback playEnded;
    TopOnUnitFailure playFailed;
    std::function<void(const std::string& id, bool rewarded)> closed;
    TopOnUnitCallback clicked;
    TopOnUnitCallback reward;
};

/// Size extra of a banner request: pixels unless `inPixels` is false.
struct TopOnBannerSize {
    int width = 0;
    int height = 0;
    bool inPixels = true;
};

enum class TopOnBannerPosition { Top, Bottom };

class TopOnSdk {
public:
    static void setChannel(const std::string& channel);
    static void setLogDebug(bool on);
    /// Starts the client; loads made before it fail with "sdk not initialized".
    static void init(const std::string& appId, const std::string& appKey);
    /// Whether ads may be personalised; given before the start and whenever the player
    /// changes it, and carried by every request from then on.
    static void setConsent(AdConsent consent);

    static void setBannerReceiver(TopOnBannerReceiver r);
    static void setInterstitialReceiver(TopOnInterstitialReceiver r);
    static void setRewardedVideoReceiver(TopOnRewardedVideoReceiver r);

    static void loadBanner(const std::string& id, const TopOnBannerSize& size);
    static void showBanner(const std::string& id, TopOnBannerPosition position);
    static void removeBanner(const std::string& id);
    static void loadInterstitial(const std::string& id, const std::map<std::string, std::string>& extras);
    static void showInterstitial(const std::string& id);
    static void loadRewardedVideo(const std::string& id, const std::map<std::string, std::string>& extras);
    static void showRewardedVideo(const std::string& id);

    // What a test or the overlay may look at.
    [[nodiscard]] static bool started();
    [[nodiscard]] static std::string channel();
    [[nodiscard]] static bool logDebug();
    [[nodiscard]] static std::string appId();
    [[nodiscard]] static int initCount();
    [[nodiscard]] static bool hasInterstitial(const std::string& id);
    [[nodiscard]] static bool hasRewardedVideo(const std::string& id);
    [[nodiscard]] static TopOnBannerSize lastBannerSize();
    static void reset();
};

}  // namespace Vessa::advertisement::sandbox
