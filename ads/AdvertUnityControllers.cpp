// The "Unity" family: its start (with the game id and test mode as the debug flag), consent
// and reset, and its three adapters. The interstitial and rewarded-video adapters join the
// client's listener list; every listener receives every callback and keeps those for its
// own unit id (an error that names no unit reaches all of them). The client loads its
// units by itself, so their `load` makes no request, except to replace an expired ad.
#include <memory>
#include <string>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/networks/UnitySdk.h"

namespace Vessa::advertisement::Unity {

class AdvertUnityBannerController : public AdvertBaseController {
public:
    AdvertUnityBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onBannerLoaded();
    void onBannerError(const std::string& message);
    void onBannerShown();
    void onBannerHidden();

    sandbox::UnityBannerOptions m_options;
    sandbox::UnityBannerLoadOptions m_loadOptions;
};

/// Shared by the interstitial and rewarded-video adapters: they differ only in what a
/// completed show raises.
class AdvertUnityFullScreenController : public AdvertBaseController {
public:
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    void consentAnswered() override;

protected:
    AdvertUnityFullScreenController(const AdvertAdapterIdentity& adapter, AdvertEntry cfgObj, OptString appName,
                                    OptString appDesc, bool ifDebug, bool rewarded);

private:
    void onReady(const std::string& id);
    void onError(const std::string& message);
    void onFailedToLoad(const std::string& id, const std::string& message);
    void reportError(const std::string& message);
    void onStart(const std::string& id);
    void onFinish(const std::string& id, sandbox::UnityShowResult result);

    bool m_rewarded;
};

class AdvertUnityInterstitialController : public AdvertUnityFullScreenController {
public:
    AdvertUnityInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
};

class AdvertUnityRewardedVideoController : public AdvertUnityFullScreenController {
public:
    AdvertUnityRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
};

using namespace sandbox;
using M = AdvertManager;
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;
constexpr AdvertAdapterIdentity kBanner{M::ADTYPE_BANNER, M::ADSOURCE_UNITY, "UnityBannerController adver", nullptr};
constexpr AdvertAdapterIdentity kInterstitial{M::ADTYPE_INTERSTITIAL, M::ADSOURCE_UNITY, "UnityIntersController adver",
                                              nullptr};
constexpr AdvertAdapterIdentity kRewardedVideo{M::ADTYPE_REWARDVIDEO, M::ADSOURCE_UNITY, "UnityRewardController adver",
                                               nullptr};
// Both full-screen kinds pass these texts on, so a text tells how the show ended but not which
// kind of ad it was.
constexpr const char* FAILED = "AdvertUnityInterstitial Failed";
constexpr const char* SKIPPED = "AdvertUnityInterstitial Skipped";
constexpr const char* FINISHED = "AdvertUnityInterstitial Finished";

// ---- banner

AdvertUnityBannerController::AdvertUnityBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                                         bool ifDebug)
    : AdvertBaseController(kBanner, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {
    using Self = AdvertUnityBannerController;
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
    if (waitsForConsent()) return false;  // asking the client starts a load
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
    baseOnLoadFailed(message);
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

AdvertUnityFullScreenController::AdvertUnityFullScreenController(const AdvertAdapterIdentity& adapter,
                                                                 AdvertEntry cfgObj, OptString appName,
                                                                 OptString appDesc, bool ifDebug, bool rewarded)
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
    // The client is asked in any case: asking is how it learns the unit (and loads it).
    if (waitsForConsent()) return false;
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

// Every listener hears every unit: each adapter takes only what is meant for it (its own
// unit, and nothing a replaced configuration's adapter should not hear).

void AdvertUnityFullScreenController::consentAnswered() {
    if (!m_waitsForConsent) return;
    m_waitsForConsent = false;
    (void)Loaded();  // the client learns the unit now
}

void AdvertUnityFullScreenController::onReady(const std::string& id) {
    if (takesCallback(id, CallbackPhase::Load)) baseOnLoaded();
}

void AdvertUnityFullScreenController::onError(const std::string& message) {
    if (retired() && !showing()) return;
    reportError(message);
}

void AdvertUnityFullScreenController::reportError(const std::string& message) {
    adapterLog(kErrorLine, message);
    baseOnError(message);
}

void AdvertUnityFullScreenController::onFailedToLoad(const std::string& id, const std::string& message) {
    if (takesCallback(id, CallbackPhase::Load)) reportError(message);
}

void AdvertUnityFullScreenController::onStart(const std::string& id) {
    if (takesCallback(id, CallbackPhase::Show)) baseOnShowed();
}

void AdvertUnityFullScreenController::onFinish(const std::string& id, UnityShowResult result) {
    if (!takesCallback(id, CallbackPhase::Show)) return;
    if (result == UnityShowResult::Failed) {
        baseOnError(std::string(FAILED));
    } else if (result == UnityShowResult::Skipped) {
        baseOnFinish(std::string(SKIPPED));
    } else {
        if (m_rewarded) baseOnRewarded(std::string(FINISHED));
        baseOnFinish(std::string(FINISHED));
    }
}

AdvertUnityInterstitialController::AdvertUnityInterstitialController(AdvertEntry cfgObj, OptString appName,
                                                                     OptString appDesc, bool ifDebug)
    : AdvertUnityFullScreenController(kInterstitial, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug,
                                      false) {}

AdvertUnityRewardedVideoController::AdvertUnityRewardedVideoController(AdvertEntry cfgObj, OptString appName,
                                                                       OptString appDesc, bool ifDebug)
    : AdvertUnityFullScreenController(kRewardedVideo, std::move(cfgObj), std::move(appName), std::move(appDesc),
                                      ifDebug, true) {}

// ---- the family

namespace {

bool start(const OptString& appId, bool ifDebug, AdConsent consent) {
    UnityAds::setConsent(consent);
    UnityAds::Initialize(appId.value_or(""), ifDebug);
    return true;
}

}  // namespace

}  // namespace Vessa::advertisement::Unity

namespace Vessa::advertisement {

const AdvertNetworkFamily& unityFamily() {
    static constexpr AdvertNetworkFamily family{
        .source = AdvertManager::ADSOURCE_UNITY,
        .start = Unity::start,
        .setConsent = sandbox::UnityAds::setConsent,
        .started = sandbox::UnityAds::initialized,
        .reset = sandbox::UnityAds::reset,
        .shownAppId = nullptr,
        .banner = makeAdvertController<Unity::AdvertUnityBannerController>,
        .interstitial = makeAdvertController<Unity::AdvertUnityInterstitialController>,
        .rewardedVideo = makeAdvertController<Unity::AdvertUnityRewardedVideoController>,
        .sandboxed = true,
    };
    return family;
}

}  // namespace Vessa::advertisement
