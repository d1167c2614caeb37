/*
 * Adapts TopOn banners, interstitials and rewarded videos to the common controller interface. Each
 * adapter enters itself in a list for its kind and sets the receiver for that kind when it is
 * built. Calls go out through load, request, show and close, with the base class asked before an
 * ad is shown. Answers come back through UnitRoutes, which moves them to the main thread and picks
 * the adapters by unit id. The handlers there log and, where the event matters to the placement,
 * call the matching baseOn method.
 */
#include "ads/AdvertTopOnControllers.h"

#include <vector>

#include "ads/networks/TopOnSdk.h"
#include "engine/core/Engine.h"

namespace Vessa::advertisement::TopOn {

using sandbox::TopOnSdk;
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;

namespace {

// The TopOn client keeps one receiver per kind of ad, so every unit of a kind answers to
// the same receiver. The receiver set here hands each callback to the main thread and
// there to the adapters of the unit id it names; adapters that have ended are dropped.
template <class Adapter>
class UnitRoutes {
public:
    // The weak token does not keep the adapter alive; it only tells whether the raw pointer may
    // still be used. Adapters must be built on the main thread, since this changes the list
    // without a lock.
    static void add(Adapter* adapter, std::weak_ptr<eng::AliveToken> alive) {
        entries().push_back({adapter, std::move(alive)});
    }

    template <class... Args>
    static std::function<void(const std::string&, Args...)> to(void (Adapter::*handler)(const std::string&, Args...)) {
        // Holds only the handler, no adapter, so it stays valid when the unit that set the
        // receiver has ended.
        return [handler](const std::string& id, Args... args) {
            // id and args are captured by value: the handler may take references, but the
            // network's strings need not outlive the callback, while the posted work runs on its
            // own time.
            eng::MainThread::post([handler, id, args...] {
                std::erase_if(entries(), [](const Entry& e) { return !live(e); });
                // Walks a copy, because a handler may build a new adapter, and add() would then
                // grow the list under the loop. live() is asked again for each entry, as an
                // earlier handler may have ended a later adapter. Two live adapters with the same
                // unit id both get the event.
                for (const Entry& e : std::vector<Entry>(entries()))
                    if (live(e) && e.adapter->ID() == id) (e.adapter->*handler)(id, args...);
            });
        };
    }

private:
    // The pointer may be followed only after live() has said yes for the entry.
    struct Entry {
        Adapter* adapter;
        std::weak_ptr<eng::AliveToken> alive;
    };
    // Both tests count: the token may be gone, or still held somewhere with its flag already
    // cleared.
    static bool live(const Entry& e) {
        auto token = e.alive.lock();
        return token && token->alive;
    }
    // Being a static of a class template, the list exists once per adapter type, so a banner event
    // cannot reach an interstitial that has the same id.
    static std::vector<Entry>& entries() {
        static std::vector<Entry> list;  // main thread only
        return list;
    }
};

}  // namespace

// ---- banner

AdvertTopOnBannerController::AdvertTopOnBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                                         bool ifDebug)
    : AdvertBaseController(AdvertAdapter::TopOnBanner, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {
    using Self = AdvertTopOnBannerController;
    using Routes = UnitRoutes<Self>;
    // Entered before the receiver is set, so the unit can already be found when the first callback
    // comes in.
    Routes::add(this, alive());
    sandbox::TopOnBannerReceiver r;
    r.loaded = Routes::to(&Self::onLoaded);
    r.loadFailed = Routes::to(&Self::onLoadFailed);
    r.impression = Routes::to(&Self::onImpression);
    r.clicked = Routes::to(&Self::onClicked);
    r.autoRefresh = Routes::to(&Self::onAutoRefresh);
    r.autoRefreshFailed = Routes::to(&Self::onAutoRefreshFailed);
    r.closed = Routes::to(&Self::onClosed);
    r.closeButtonTapped = Routes::to(&Self::onCloseButtonTapped);
    // Replaces the receiver set by an earlier banner unit. That unit loses nothing, since the new
    // callbacks search the same shared list.
    TopOnSdk::setBannerReceiver(std::move(r));
}

bool AdvertTopOnBannerController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertTopOnBannerController::request() {
    const auto* engine = eng::Engine::current();
    // Without a running engine the width asked for is 0.
    const int width = engine ? engine->settings().screenWidth : 0;
    TopOnSdk::loadBanner(ID(), {width, BANNER_HEIGHT, true});
    adapterLog(kDebugLine, "VESSATopOnBannerController load with " + ID());
}

// Needs the base class's own check as well as the loaded state; either one alone is not enough.
bool AdvertTopOnBannerController::Loaded() {
    return AdvertBaseController::Loaded() && m_state == STATE_LOADED;
}

// The network is called only after the base class has agreed, so a refused show puts nothing on
// screen.
bool AdvertTopOnBannerController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    // A missing position, or one other than the top centre tag, gives the bottom.
    const bool top = m_cfgObj.getString(CFG_TAG_BANNERPOSITION) == OptString(CFG_TAG_BP_TOPCENTER);
    TopOnSdk::showBanner(ID(), top ? sandbox::TopOnBannerPosition::Top : sandbox::TopOnBannerPosition::Bottom);
    return true;
}

bool AdvertTopOnBannerController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

// A banner stays on screen beside the game, so it is also removed at the network, unlike the two
// full-screen kinds, whose close stops at the base class.
bool AdvertTopOnBannerController::close() {
    AdvertBaseController::close();
    TopOnSdk::removeBanner(ID());
    return true;
}

// baseOnLoaded comes first, so the base class knows of the arrival before show() asks it. The host
// and listener are those held by the base class.
void AdvertTopOnBannerController::onLoaded(const std::string&) {
    baseOnLoaded();
    show(m_gameObject, m_listener);  // a TopOn banner goes on screen as soon as it arrives
}

// The code argument is left out; only the message reaches the log and the base class.
void AdvertTopOnBannerController::onLoadFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "Banner onAdFailed message " + msg);
    baseOnError(msg);
}

// Only logged: no event goes to the placement from here.
void AdvertTopOnBannerController::onImpression(const std::string& id) {
    adapterLog(kDebugLine, "Developer callback onAdImpress :" + id);
}

void AdvertTopOnBannerController::onClicked(const std::string&) {
    adapterLog(kDebugLine, "Banner HandleOnAdLeavingApplication message");
    baseOnClicked();
}

// A refresh does not pass through onLoaded, so it neither calls baseOnLoaded nor shows the banner
// again.
void AdvertTopOnBannerController::onAutoRefresh(const std::string& id) {
    adapterLog(kDebugLine, "Developer callback onAdAutoRefresh :" + id);
}

void AdvertTopOnBannerController::onAutoRefreshFailed(const std::string& id, const std::string& code,
                                                      const std::string& msg) {
    adapterLog(kErrorLine, "Developer callback onAdAutoRefreshFail : " + id + "--code:" + code + "--msg:" + msg);
}

// This and the close button both end in baseOnFinish; the text passed tells them apart.
void AdvertTopOnBannerController::onClosed(const std::string&) {
    baseOnFinish(std::string("onAdClose"));
}

void AdvertTopOnBannerController::onCloseButtonTapped(const std::string&) {
    baseOnFinish(std::string("onAdCloseButtonTapped"));
}

// ---- interstitial

AdvertTopOnInterstitialController::AdvertTopOnInterstitialController(AdvertEntry cfgObj, OptString appName,
                                                                     OptString appDesc, bool ifDebug)
    : AdvertBaseController(AdvertAdapter::TopOnInterstitial, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {
    using Self = AdvertTopOnInterstitialController;
    using Routes = UnitRoutes<Self>;
    // Same order as for the banner: first the list, then the receiver for all interstitial units.
    Routes::add(this, alive());
    sandbox::TopOnInterstitialReceiver r;
    r.loaded = Routes::to(&Self::onLoaded);
    r.loadFailed = Routes::to(&Self::onLoadFailed);
    r.shown = Routes::to(&Self::onShown);
    r.showFailed = Routes::to(&Self::onShowFailed);
    r.clicked = Routes::to(&Self::onClicked);
    r.closed = Routes::to(&Self::onClosed);
    r.videoStarted = Routes::to(&Self::onVideoStarted);
    r.videoEnded = Routes::to(&Self::onVideoEnded);
    r.videoFailed = Routes::to(&Self::onVideoFailed);
    TopOnSdk::setInterstitialReceiver(std::move(r));
}

bool AdvertTopOnInterstitialController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

// Makes only the network call; the outcome arrives later in onLoaded or onLoadFailed.
void AdvertTopOnInterstitialController::request() {
    TopOnSdk::loadInterstitial(ID(), {});
    adapterLog(kDebugLine, "VESSATopOnInterstitialController load with " + ID());
}

bool AdvertTopOnInterstitialController::Loaded() {
    return AdvertBaseController::Loaded() && m_state == STATE_LOADED;
}

// A false from the base class ends the call before TopOn is reached. True means the show was asked
// for; onShown tells that it happened.
bool AdvertTopOnInterstitialController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    TopOnSdk::showInterstitial(ID());
    return true;
}

bool AdvertTopOnInterstitialController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

bool AdvertTopOnInterstitialController::close() {
    return AdvertBaseController::close();
}

void AdvertTopOnInterstitialController::onLoaded(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onInteractionAdLoad " + id);
    baseOnLoaded();
}

void AdvertTopOnInterstitialController::onLoadFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "Interstitial onError message " + msg);
    baseOnError(msg);
}

// Here the network's own callback marks the ad as shown, whereas the banner's impression callback
// is only logged.
void AdvertTopOnInterstitialController::onShown(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onAdShow " + id);
    baseOnShowed();
}

// Only logged, without baseOnError, so the placement's last error does not change through this
// handler.
void AdvertTopOnInterstitialController::onShowFailed(const std::string& id) {
    adapterLog(kErrorLine, "Developer callback onInterstitialAdFailedToShow :" + id);
}

void AdvertTopOnInterstitialController::onClicked(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onAdLeftApplication " + id);
    baseOnClicked();
}

// The finish event comes from closing, not from the end of a video, which onVideoEnded only logs.
void AdvertTopOnInterstitialController::onClosed(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onAdClosed " + id);
    baseOnFinish(std::string("AdClosed"));
}

void AdvertTopOnInterstitialController::onVideoStarted(const std::string& id) {
    adapterLog(kDebugLine, "Developer callback onInterstitialAdStartPlayingVideo :" + id);
}

void AdvertTopOnInterstitialController::onVideoEnded(const std::string& id) {
    adapterLog(kDebugLine, "Developer callback onInterstitialAdEndPlayingVideo :" + id);
}

void AdvertTopOnInterstitialController::onVideoFailed(const std::string& id, const std::string& code,
                                                      const std::string& msg) {
    adapterLog(kErrorLine,
               "Developer callback onInterstitialAdFailedToPlayVideo :" + id + "--code:" + code + "--msg:" + msg);
}

// ---- rewarded video

AdvertTopOnRewardedVideoController::AdvertTopOnRewardedVideoController(AdvertEntry cfgObj, OptString appName,
                                                                       OptString appDesc, bool ifDebug)
    : AdvertBaseController(AdvertAdapter::TopOnRewardedVideo, std::move(cfgObj), std::move(appName), std::move(appDesc),
                           ifDebug) {
    using Self = AdvertTopOnRewardedVideoController;
    using Routes = UnitRoutes<Self>;
    // Rewarded units have their own list and receiver, apart from the interstitial ones even where
    // ids are equal.
    Routes::add(this, alive());
    sandbox::TopOnRewardedVideoReceiver r;
    r.loaded = Routes::to(&Self::onLoaded);
    r.loadFailed = Routes::to(&Self::onLoadFailed);
    r.playStarted = Routes::to(&Self::onPlayStarted);
    r.playEnded = Routes::to(&Self::onPlayEnded);
    r.playFailed = Routes::to(&Self::onPlayFailed);
    r.closed = Routes::to(&Self::onClosed);
    r.clicked = Routes::to(&Self::onClicked);
    r.reward = Routes::to(&Self::onReward);
    TopOnSdk::setRewardedVideoReceiver(std::move(r));
}

bool AdvertTopOnRewardedVideoController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertTopOnRewardedVideoController::request() {
    TopOnSdk::loadRewardedVideo(ID(), {});
    adapterLog(kDebugLine, "VESSATopOnRewardVideoController load with " + ID());
}

bool AdvertTopOnRewardedVideoController::Loaded() {
    // Written before the checks, so the line gives the state as it was at the call, also when the
    // answer is false.
    adapterLog(kDebugLine,
               "VESSATopOnRewardVideoController ID " + ID() + " isLoaded called state " + std::to_string(m_state));
    return AdvertBaseController::Loaded() && m_state == STATE_LOADED;
}

// As with the interstitial, the base class decides first and the network is asked second.
bool AdvertTopOnRewardedVideoController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    TopOnSdk::showRewardedVideo(ID());
    return true;
}

bool AdvertTopOnRewardedVideoController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::loadAndShow(host, listener);
}

bool AdvertTopOnRewardedVideoController::close() {
    return AdvertBaseController::close();
}

void AdvertTopOnRewardedVideoController::onLoaded(const std::string& id) {
    adapterLog(kDebugLine, "RewardVideo onInteractionAdLoad " + id);
    baseOnLoaded();
}

void AdvertTopOnRewardedVideoController::onLoadFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "RewardVideo onError message " + msg);
    baseOnError(msg);
}

void AdvertTopOnRewardedVideoController::onPlayStarted(const std::string& id) {
    adapterLog(kDebugLine, "Rewardvideo onAdShow " + id);
    baseOnShowed();
}

// The end of playback neither finishes the ad nor grants the reward; onClosed and onReward do
// that.
void AdvertTopOnRewardedVideoController::onPlayEnded(const std::string& id) {
    adapterLog(kDebugLine, "Developer onRewardedVideoAdPlayEnd------ " + id);
}

// Goes through baseOnError like a failed load, so the base class treats both the same way.
void AdvertTopOnRewardedVideoController::onPlayFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "Rewardvideo onErrorShow message " + msg);
    baseOnError(msg);
}

// The flag is ignored: closing only finishes the ad, and the reward depends on onReward alone.
void AdvertTopOnRewardedVideoController::onClosed(const std::string& id, bool) {
    adapterLog(kDebugLine, "Rewardvideo onAdClosed " + id);
    baseOnFinish(std::string("onRewardedVideoAdPlayClosed"));
}

void AdvertTopOnRewardedVideoController::onClicked(const std::string& id) {
    adapterLog(kDebugLine, "Rewardvideo onAdClicked " + id);
    baseOnClicked();
}

// The one place in this adapter that grants the reward. It is independent of onClosed, so neither
// handler may count on the other having run first.
void AdvertTopOnRewardedVideoController::onReward(const std::string& id) {
    adapterLog(kDebugLine, "Rewardvideo onAdReward " + id);
    baseOnRewarded(std::string("onReward"));
}

}  // namespace Vessa::advertisement::TopOn
