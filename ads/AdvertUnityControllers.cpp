/*
 * Turns the Unity client's callbacks into the events of AdvertBaseController, with one class for
 * the banner and one shared by the interstitial and the rewarded video. Constructors register the
 * handlers once; after that, calls go out to the client and its answers come back through the
 * private handlers to the base's baseOn methods. Banner callbacks travel with the option structs
 * and name no unit, while full-screen handlers that receive an id compare it with ID(). Readiness
 * needs both sides to agree: the base's own state and the client's IsReady.
 */
#include "ads/AdvertUnityControllers.h"

namespace Vessa::advertisement::Unity {

using namespace sandbox;
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;
// Both full-screen kinds pass these texts on, so a text tells how the show ended but not which
// kind of ad it was.
constexpr const char* FAILED = "AdvertUnityInterstitial Failed";
constexpr const char* SKIPPED = "AdvertUnityInterstitial Skipped";
constexpr const char* FINISHED = "AdvertUnityInterstitial Finished";

// ---- banner

AdvertUnityBannerController::AdvertUnityBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                                         bool ifDebug)
    : AdvertBaseController(AdvertAdapter::UnityBanner, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {
    using Self = AdvertUnityBannerController;
    // The callbacks are bound once here, and the same two structs are reused by each later request
    // and show.
    m_loadOptions.loadCallback = handOver(this, &Self::onBannerLoaded);
    m_loadOptions.errorCallback = handOver(this, &Self::onBannerError);
    m_options.showCallback = handOver(this, &Self::onBannerShown);
    m_options.hideCallback = handOver(this, &Self::onBannerHidden);
}

bool AdvertUnityBannerController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertUnityBannerController::request() {
    // The position is set ahead of the load and is fixed: this adapter reads none from its config
    // entry.
    UnityAds::Banner::SetPosition(UnityBannerPosition::TopCenter);
    UnityAds::Banner::Load(ID(), m_loadOptions);
}

bool AdvertUnityBannerController::Loaded() {
    // Asked on a line of its own so that the client is called even when the base answers false;
    // placed after the && it would be skipped.
    const bool ready = UnityAds::IsReady(ID());
    return AdvertBaseController::Loaded() && ready;
}

bool AdvertUnityBannerController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    // The base decides first: if it refuses, the client is not called.
    if (!AdvertBaseController::show(host, listener)) return false;
    adapterLog(kDebugLine, "AdvertUnityBanner Show called");
    UnityAds::Banner::Show(ID(), m_options);
    return true;
}

bool AdvertUnityBannerController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

bool AdvertUnityBannerController::close() {
    // The base's result is dropped and true is returned in any case, so a caller cannot learn from
    // it whether a banner was showing.
    AdvertBaseController::close();
    UnityAds::Banner::Hide(true);
    return true;
}

void AdvertUnityBannerController::onBannerLoaded() {
    adapterLog(kDebugLine, "AdvertUnityBanner On Ready");
    baseOnLoaded();
}

void AdvertUnityBannerController::onBannerError(const std::string& message) {
    adapterLog(kErrorLine, message);
    baseOnError(message);
}

void AdvertUnityBannerController::onBannerShown() {
    adapterLog(kDebugLine, "AdvertUnityBanner On Start");
    baseOnShowed();
}

// A banner has no end of its own as a video has, so the client's hide callback serves as its
// finish event.
void AdvertUnityBannerController::onBannerHidden() {
    adapterLog(kDebugLine, "AdvertUnityBanner On Finish");
    baseOnFinish(std::string("AdverUnityBanner On Finish"));
}

// ---- interstitial and rewarded video

AdvertUnityFullScreenController::AdvertUnityFullScreenController(AdvertAdapter adapter, AdvertEntry cfgObj,
                                                                 OptString appName, OptString appDesc, bool ifDebug,
                                                                 bool rewarded)
    : AdvertBaseController(adapter, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug),
      m_rewarded(rewarded) {
    using Self = AdvertUnityFullScreenController;
    UnityAdsListener l;
    l.OnUnityAdsReady = handOver(this, &Self::onReady);
    l.OnUnityAdsDidError = handOver(this, &Self::onError);
    l.OnUnityAdsFailedToLoad = handOver(this, &Self::onFailedToLoad);
    l.OnUnityAdsDidStart = handOver(this, &Self::onStart);
    l.OnUnityAdsDidFinish = handOver(this, &Self::onFinish);
    UnityAds::AddListener(alive(), std::move(l));
}

bool AdvertUnityFullScreenController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    m_state = STATE_LOADED;  // the client loads the unit by itself
    // The base's answer is ignored, so the true returned below does not mean that an ad is ready.
    // If the client's IsReady is still false, load returns true while Loaded returns false.
    AdvertBaseController::load(host, listener);
    // The client keeps its ad until it is shown: one past "loadSecond" is replaced, and the
    // unit counts as loaded again once the client announces the fresh one.
    if (cachedAdExpired()) UnityAds::Load(ID());
    return true;
}

bool AdvertUnityFullScreenController::Loaded() {
    // The client is asked in any case: asking is how it learns the unit.
    const bool ready = UnityAds::IsReady(ID());
    return AdvertBaseController::Loaded() && ready;
}

bool AdvertUnityFullScreenController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    // No callbacks are passed here; the outcome arrives through the listener added in the
    // constructor.
    UnityAds::Show(ID());
    return true;
}

void AdvertUnityFullScreenController::onReady(const std::string& id) {
    if (id == ID()) baseOnLoaded();
}

void AdvertUnityFullScreenController::onError(const std::string& message) {
    adapterLog(kErrorLine, message);
    baseOnError(message);
}

void AdvertUnityFullScreenController::onFailedToLoad(const std::string& id, const std::string& message) {
    if (id != ID()) return;  // another unit's failure
    // Shares the logging and raising with onError, which has no id check of its own, so the check
    // above must come first.
    onError(message);
}

void AdvertUnityFullScreenController::onStart(const std::string& id) {
    if (id == ID()) baseOnShowed();
}

void AdvertUnityFullScreenController::onFinish(const std::string& id, UnityShowResult result) {
    if (id != ID()) return;
    if (result == UnityShowResult::Failed) {
        // A failed show raises the error alone, with no finish event after it, so code waiting for
        // the end has to handle both.
        baseOnError(std::string(FAILED));
    } else if (result == UnityShowResult::Skipped) {
        baseOnFinish(std::string(SKIPPED));
    } else {
        // The reward goes out before the finish, so a listener that cleans up on finish has
        // already had it. A completed rewarded video raises two events, a completed interstitial
        // one. This branch also takes any result that is neither Failed nor Skipped.
        if (m_rewarded) baseOnRewarded(std::string(FINISHED));
        baseOnFinish(std::string(FINISHED));
    }
}

AdvertUnityInterstitialController::AdvertUnityInterstitialController(AdvertEntry cfgObj, OptString appName,
                                                                     OptString appDesc, bool ifDebug)
    : AdvertUnityFullScreenController(AdvertAdapter::UnityInterstitial, std::move(cfgObj), std::move(appName),
                                      std::move(appDesc), ifDebug, false) {}

// Besides the adapter kind, the final true is what sets this class apart from the interstitial: it
// lets a completed show raise the reward.
AdvertUnityRewardedVideoController::AdvertUnityRewardedVideoController(AdvertEntry cfgObj, OptString appName,
                                                                       OptString appDesc, bool ifDebug)
    : AdvertUnityFullScreenController(AdvertAdapter::UnityRewardedVideo, std::move(cfgObj), std::move(appName),
                                      std::move(appDesc), ifDebug, true) {}

}  // namespace Vessa::advertisement::Unity
