/*
 * Connects the shared ad life cycle to Admob's banner, interstitial and rewarded objects. A load
 * passes through requestLoad in the base class, which calls back into request here to build the
 * network object, attach handlers and start loading. Network events return through handOver, so
 * the handlers run on the main thread and end in a baseOn call that updates state and tells the
 * listener. To show, the base asks the overridden Loaded, and a true answer lets the two
 * full-screen adapters call Show. The interstitial alone tracks whether its ad is open, to hold
 * back a reload.
 */
#include "ads/AdvertAdmobControllers.h"

#include <utility>

#include "ads/networks/AdmobSdk.h"

namespace Vessa::advertisement::Admob {

using namespace sandbox;
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;

// ---- banner

AdvertAdmobBannerController::AdvertAdmobBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                                         bool ifDebug)
    : AdvertBaseController(AdvertAdapter::AdmobBanner, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {}

// Defined here because the header only forward-declares the Admob classes: destroying a unique_ptr
// needs the complete type, which the SDK header above supplies. The same holds for the other two
// destructors.
AdvertAdmobBannerController::~AdvertAdmobBannerController() = default;

bool AdvertAdmobBannerController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertAdmobBannerController::request() {
    // Null before the first load and after close; otherwise the previous view is destroyed before
    // a new one takes its place at the bottom.
    if (m_BannerAd) m_BannerAd->Destroy();
    m_BannerAd = std::make_unique<AdmobBannerView>(ID(), AdmobAdSize::Banner, AdmobAdPosition::Bottom);
    adapterLog(kDebugLine, "VESSAAdAdmobBannerController show with " + ID());
    using Self = AdvertAdmobBannerController;
    auto& e = m_BannerAd->events();
    // Handlers go on before LoadAd, so an answer that comes quickly still finds them attached.
    e.OnAdLoaded.add(handOver(this, &Self::onLoaded));
    e.OnAdFailedToLoad.add(handOver(this, &Self::onFailedToLoad));
    e.OnAdOpening.add(handOver(this, &Self::onOpening));
    e.OnAdClosed.add(handOver(this, &Self::onClosed));
    e.OnAdLeavingApplication.add(handOver(this, &Self::onLeavingApplication));
    m_BannerAd->LoadAd(AdmobAdRequest{});
}

// The base answers true for the banner type at once, so this does not tell whether a view exists;
// hasBannerView does.
bool AdvertAdmobBannerController::Loaded() {
    return AdvertBaseController::Loaded();
}

bool AdvertAdmobBannerController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::show(host, listener);  // the view is on screen once loaded
}

bool AdvertAdmobBannerController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

bool AdvertAdmobBannerController::close() {
    AdvertBaseController::close();
    // Unlike the full-screen adapters, closing really removes the ad. The reset makes
    // hasBannerView false and lets a second close skip the block; the next request builds a new
    // view.
    if (m_BannerAd) {
        m_BannerAd->Destroy();
        m_BannerAd.reset();
    }
    return true;
}

void AdvertAdmobBannerController::onLoaded() {
    baseOnLoaded();
}

void AdvertAdmobBannerController::onFailedToLoad(const std::string& message) {
    // The listener and analytics get the prefixed text too, so a message "x" arrives as "errcode
    // x". The other two adapters pass the message on unchanged.
    const std::string text = "errcode " + message;
    adapterLog(kErrorLine, "Banner onAdFailed message " + text);
    baseOnError(text);
}

void AdvertAdmobBannerController::onOpening() {
    baseOnShowed();
}

// The text delivered with the event becomes the value of the close report, where the other two
// adapters send the fixed "AdClosed".
void AdvertAdmobBannerController::onClosed(const std::string& arg) {
    baseOnFinish(arg);
}

// Leaving the application is what counts as a click here; no other banner handler reports one.
void AdvertAdmobBannerController::onLeavingApplication() {
    adapterLog(kDebugLine, "Banner HandleOnAdLeavingApplication message");
    baseOnClicked();
}

// ---- interstitial

AdvertAdmobInterstitialController::AdvertAdmobInterstitialController(AdvertEntry cfgObj, OptString appName,
                                                                     OptString appDesc, bool ifDebug)
    : AdvertBaseController(AdvertAdapter::AdmobInterstitial, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {}

AdvertAdmobInterstitialController::~AdvertAdmobInterstitialController() = default;

bool AdvertAdmobInterstitialController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (m_onScreen) {
        // A new ad would destroy the one on screen, whose close would then never come: the
        // reload (a show limit asks for it as the ad opens) waits for that close.
        AdvertBaseController::load(host, listener);
        // A flag, not a counter: several loads during one showing end in a single reload. The
        // qualified base call above has kept the host and listener without asking the network.
        m_reloadAtClose = true;
        return true;
    }
    return requestLoad(host, listener);
}

void AdvertAdmobInterstitialController::request() {
    // Reached only through load, which turns back while an ad is on screen, so the ad destroyed
    // here is not an open one.
    if (m_InterstitialAd) m_InterstitialAd->Destroy();
    m_InterstitialAd = std::make_unique<AdmobInterstitialAd>(ID());
    adapterLog(kDebugLine, "VESSAAdAdmobInterstitialController load with " + ID());
    using Self = AdvertAdmobInterstitialController;
    auto& e = m_InterstitialAd->events();
    e.OnAdLoaded.add(handOver(this, &Self::onLoaded));
    e.OnAdFailedToLoad.add(handOver(this, &Self::onFailedToLoad));
    e.OnAdOpening.add(handOver(this, &Self::onOpening));
    e.OnAdClosed.add(handOver(this, &Self::onClosed));
    e.OnAdLeavingApplication.add(handOver(this, &Self::onLeavingApplication));
    m_InterstitialAd->LoadAd(AdmobAdRequest{});
}

bool AdvertAdmobInterstitialController::Loaded() {
    // The order matters: the base check may find the ad too old and start a new request, and its
    // false then skips the network test. With no cache limit the base says true even before a
    // first load, so the pointer test is needed.
    return AdvertBaseController::Loaded() && m_InterstitialAd && m_InterstitialAd->IsLoaded();
}

bool AdvertAdmobInterstitialController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    // No null check is needed: the base show returned the overridden Loaded, which is true only
    // when the ad object exists and reports itself loaded.
    m_InterstitialAd->Show();
    return true;
}

bool AdvertAdmobInterstitialController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

bool AdvertAdmobInterstitialController::close() {
    // Only the base bookkeeping happens; the ad object and m_onScreen stay as they are until the
    // network's close event.
    return AdvertBaseController::close();
}

void AdvertAdmobInterstitialController::onLoaded() {
    adapterLog(kDebugLine, "Interstitial onInteractionAdLoad");
    baseOnLoaded();
}

void AdvertAdmobInterstitialController::onFailedToLoad(const std::string& message) {
    adapterLog(kErrorLine, "Interstitial onError message " + message);
    baseOnError(message);
}

void AdvertAdmobInterstitialController::onOpening() {
    adapterLog(kDebugLine, "Interstitial onAdShow");
    // Must be set before baseOnShowed, which calls load when the show limit is reached; otherwise
    // that load would go straight to request and destroy the ad just opening.
    m_onScreen = true;
    baseOnShowed();
}

void AdvertAdmobInterstitialController::onClosed() {
    adapterLog(kDebugLine, "Interstitial onAdClosed");
    // Cleared before the listener hears of the close, so a load made from onAdFinish is no longer
    // postponed.
    m_onScreen = false;
    baseOnFinish(std::string("AdClosed"));
    // The exchange clears the flag before load runs, so one close gives at most one reload. If the
    // listener has already started a request, requestLoad sees it pending and adds no second one.
    if (std::exchange(m_reloadAtClose, false)) load(m_gameObject, m_listener);
}

void AdvertAdmobInterstitialController::onLeavingApplication() {
    adapterLog(kDebugLine, "Interstitial onAdLeftApplication");
    baseOnClicked();
}

// ---- rewarded video

AdvertAdmobRewardedVideoController::AdvertAdmobRewardedVideoController(AdvertEntry cfgObj, OptString appName,
                                                                       OptString appDesc, bool ifDebug)
    : AdvertBaseController(AdvertAdapter::AdmobRewardedVideo, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {}

AdvertAdmobRewardedVideoController::~AdvertAdmobRewardedVideoController() = default;

// There is no on-screen check as in the interstitial: request lets go of the previous ad without
// calling Destroy, so a reload at the show limit can start while that ad is open.
bool AdvertAdmobRewardedVideoController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertAdmobRewardedVideoController::request() {
    m_RewardedAd = std::make_unique<AdmobRewardedAd>(ID());  // the previous one is dropped, not destroyed
    adapterLog(kDebugLine, "VESSAAdAdmobRewardVideoController load with " + ID());
    using Self = AdvertAdmobRewardedVideoController;
    auto& e = m_RewardedAd->events();
    e.OnAdLoaded.add(handOver(this, &Self::onLoaded));
    e.OnAdFailedToLoad.add(handOver(this, &Self::onFailedToLoad));
    e.OnAdOpening.add(handOver(this, &Self::onOpening));
    e.OnAdFailedToShow.add(handOver(this, &Self::onFailedToShow));
    auto earned = handOver(this, &Self::onEarnedReward);
    // The reward is turned into text in the network's own call, and handOver copies that text into
    // the posted call, so nothing refers to the reward object later.
    e.OnUserEarnedReward.add([earned](const AdmobReward& reward) { earned(reward.toString()); });
    e.OnAdClosed.add(handOver(this, &Self::onClosed));
    m_RewardedAd->LoadAd(AdmobAdRequest{});
}

bool AdvertAdmobRewardedVideoController::Loaded() {
    // Both tests are needed: the base judges only the age of the last load, while IsLoaded asks
    // the network object itself.
    return AdvertBaseController::Loaded() && m_RewardedAd && m_RewardedAd->IsLoaded();
}

bool AdvertAdmobRewardedVideoController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    // The pointer is set here for the same reason as in the interstitial: a true result has passed
    // through Loaded above.
    m_RewardedAd->Show();
    return true;
}

bool AdvertAdmobRewardedVideoController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

bool AdvertAdmobRewardedVideoController::close() {
    return AdvertBaseController::close();
}

void AdvertAdmobRewardedVideoController::onLoaded() {
    adapterLog(kDebugLine, "RewardVideo onInteractionAdLoad");
    baseOnLoaded();
}

void AdvertAdmobRewardedVideoController::onFailedToLoad(const std::string& message) {
    adapterLog(kErrorLine, "RewardVideo onError message " + message);
    baseOnError(message);
}

void AdvertAdmobRewardedVideoController::onOpening() {
    adapterLog(kDebugLine, "Rewardvideo onAdShow");
    baseOnShowed();
}

// A failed show takes the same path as a failed load, but with no request pending it does not
// count towards the back-off. The state still becomes STATE_ERROR.
void AdvertAdmobRewardedVideoController::onFailedToShow(const std::string& message) {
    adapterLog(kErrorLine, "Rewardvideo onErrorShow message " + message);
    baseOnError(message);
}

// Only passes the reward on; the showing ends separately in onClosed, so the host is still kept
// when the listener is told.
void AdvertAdmobRewardedVideoController::onEarnedReward(const std::string& reward) {
    adapterLog(kDebugLine, "Rewardvideo onAdReward");
    baseOnRewarded(reward);
}

void AdvertAdmobRewardedVideoController::onClosed() {
    adapterLog(kDebugLine, "Rewardvideo onAdClosed");
    baseOnFinish(std::string("AdClosed"));
}

}  // namespace Vessa::advertisement::Admob
