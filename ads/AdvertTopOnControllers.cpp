// The TopOn family: its start ("appid" is "id|key"), consent and reset, and its three
// adapters. The TopOn client keeps one receiver per kind of ad; the adapters route each of
// its callbacks to the adapters of the unit id it names.
#include <memory>
#include <string>
#include <vector>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/networks/TopOnSdk.h"
#include "engine/core/Engine.h"
#include "service/VESSAManager.h"

namespace Vessa::advertisement::TopOn {

// The one adapter here that shows its ad by itself: onLoaded calls show without waiting for the
// game. It is also the one that overrides close, because its ad has to be taken off the screen by
// a call to the client.
class AdvertTopOnBannerController : public AdvertBaseController {
public:
    static constexpr const char* CFG_TAG_BANNERPOSITION = "bannerPosition";
    static constexpr const char* CFG_TAG_BP_TOPCENTER = "TopCenter";
    static constexpr const char* CFG_TAG_BP_BOTTOMCENTER = "BottomCenter";
    static constexpr int BANNER_HEIGHT = 100;  ///< pixels

    AdvertTopOnBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onLoaded(const std::string& id);
    void onLoadFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onImpression(const std::string& id);
    void onClicked(const std::string& id);
    void onAutoRefresh(const std::string& id);
    void onAutoRefreshFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onClosed(const std::string& id);
    void onCloseButtonTapped(const std::string& id);
};

// A load and a show are separate steps here: onLoaded reports the ad to the base, and a later call
// of show puts it up. The video callbacks are logged and change no state.
class AdvertTopOnInterstitialController : public AdvertBaseController {
public:
    AdvertTopOnInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;

private:
    void request() override;
    void onLoaded(const std::string& id);
    void onLoadFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onShown(const std::string& id);
    void onShowFailed(const std::string& id);
    void onClicked(const std::string& id);
    void onClosed(const std::string& id);
    void onVideoStarted(const std::string& id);
    void onVideoEnded(const std::string& id);
    void onVideoFailed(const std::string& id, const std::string& code, const std::string& msg);
};

// Works as the interstitial does, with one more outcome: the reward comes in a callback of its
// own, apart from the end of the video and the closing of the ad.
class AdvertTopOnRewardedVideoController : public AdvertBaseController {
public:
    AdvertTopOnRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;

private:
    void request() override;
    void onLoaded(const std::string& id);
    void onLoadFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onPlayStarted(const std::string& id);
    void onPlayEnded(const std::string& id);
    void onPlayFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onClosed(const std::string& id, bool rewarded);
    void onClicked(const std::string& id);
    void onReward(const std::string& id);
};

using sandbox::TopOnSdk;
using M = AdvertManager;
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;
// Each adapter hands the identity of its kind to the base constructor, which is how the shared
// base code learns the ad type and source it works for.
constexpr AdvertAdapterIdentity kBanner{M::ADTYPE_BANNER, M::ADSOURCE_TOPON, "TopOnBannerController adver", nullptr};
constexpr AdvertAdapterIdentity kInterstitial{M::ADTYPE_INTERSTITIAL, M::ADSOURCE_TOPON, "TopOnIntersController adver",
                                              nullptr};
constexpr AdvertAdapterIdentity kRewardedVideo{M::ADTYPE_REWARDVIDEO, M::ADSOURCE_TOPON, "TopOnRewaredController adver",
                                               nullptr};

namespace {

// The TopOn client keeps one receiver per kind of ad, so every unit of a kind answers to
// the same receiver. The receiver set here hands each callback to the main thread and
// there to the adapters of the unit id it names that it is meant for (not those of a
// replaced configuration, unless they are showing it); adapters that have ended are dropped.
template <class Adapter>
class UnitRoutes {
public:
    // The token travels with the pointer because the list doesn't own the adapter. There is no
    // matching remove: an ended adapter's entry stays until the next callback of its kind clears
    // it.
    static void add(Adapter* adapter, std::weak_ptr<eng::AliveToken> alive) {
        entries().push_back({adapter, std::move(alive)});
    }

    /// A receiver function handing the callback to the adapters it is meant for.
    template <class... Args>
    static std::function<void(const std::string&, Args...)> to(void (Adapter::*handler)(const std::string&, Args...),
                                                               AdvertBaseController::CallbackPhase phase) {
        // The function holds a handler and a phase but no adapter. Receivers set by different
        // adapters of one kind therefore do the same work, and the newest may replace the former
        // without cutting off older units.
        return [handler, phase](const std::string& id, Args... args) {
            // The id and the arguments are captured by copy, since the task runs later, when the
            // strings the client passed by reference may be gone.
            eng::MainThread::post([handler, phase, id, args...] {
                // Ended adapters must go first, because the loop below calls takesCallback through
                // the raw pointer.
                std::erase_if(entries(), [](const Entry& e) { return !live(e); });
                // The separate list also lets a handler create an adapter, which appends to
                // entries(), without upsetting the loop that is running.
                std::vector<Entry> meant;  // decided before any handler changes a show's state
                for (const Entry& e : entries())
                    if (e.adapter->takesCallback(id, phase)) meant.push_back(e);
                // The check is made again for each entry because an earlier handler in this loop
                // may have ended a later adapter. With two adapters on one id, if the first one's
                // handler destroys the second, the second is skipped.
                for (const Entry& e : meant)
                    if (live(e)) (e.adapter->*handler)(id, args...);
            });
        };
    }

private:
    struct Entry {
        // Not owned, and to be used only after live() has said yes for this entry.
        Adapter* adapter;
        std::weak_ptr<eng::AliveToken> alive;
    };
    // Two things must hold: the token still exists and its flag is still set. An expired weak
    // pointer locks to null and counts as ended.
    static bool live(const Entry& e) {
        auto token = e.alive.lock();
        return token && token->alive;
    }
    // Each Adapter class gets its own list from the template, so a banner callback can't reach an
    // interstitial, even one with the same unit id. The list is made on first use and lasts for
    // the rest of the run.
    static std::vector<Entry>& entries() {
        static std::vector<Entry> list;  // main thread only
        return list;
    }
};

}  // namespace

// ---- banner

AdvertTopOnBannerController::AdvertTopOnBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                                         bool ifDebug)
    : AdvertBaseController(kBanner, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {
    using Self = AdvertTopOnBannerController;
    using Routes = UnitRoutes<Self>;
    // The phase goes to takesCallback with the unit id and helps decide which adapters get the
    // call. The answers to a request use Load, and what happens to an ad afterwards uses Show, so
    // a new callback has to be put in the right group.
    constexpr auto Load = CallbackPhase::Load;
    constexpr auto Show = CallbackPhase::Show;
    // The adapter joins the list before the receiver is set, so a callback that follows at once
    // can find it.
    Routes::add(this, alive());
    sandbox::TopOnBannerReceiver r;
    r.loaded = Routes::to(&Self::onLoaded, Load);
    r.loadFailed = Routes::to(&Self::onLoadFailed, Load);
    r.impression = Routes::to(&Self::onImpression, Show);
    r.clicked = Routes::to(&Self::onClicked, Show);
    r.autoRefresh = Routes::to(&Self::onAutoRefresh, Show);
    r.autoRefreshFailed = Routes::to(&Self::onAutoRefreshFailed, Show);
    r.closed = Routes::to(&Self::onClosed, Show);
    r.closeButtonTapped = Routes::to(&Self::onCloseButtonTapped, Show);
    TopOnSdk::setBannerReceiver(std::move(r));
}

bool AdvertTopOnBannerController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    // No call to the client is made here; that one stands in request().
    return requestLoad(host, listener);
}

void AdvertTopOnBannerController::request() {
    // Without a running engine the width sent is 0. With a screenWidth of 1080 the request asks
    // for 1080 by 100.
    const auto* engine = eng::Engine::current();
    const int width = engine ? engine->settings().screenWidth : 0;
    TopOnSdk::loadBanner(ID(), {width, BANNER_HEIGHT, true});
    adapterLog(kDebugLine, "VESSATopOnBannerController load with " + ID());
}

bool AdvertTopOnBannerController::Loaded() {
    // Both must agree: the base's own test and the state. The base is asked first, so the state is
    // read after anything that test may have changed.
    return AdvertBaseController::Loaded() && m_state == STATE_LOADED;
}

bool AdvertTopOnBannerController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    // A refusal by the base ends the matter before the client is called, so a false result means
    // no show was requested.
    if (!AdvertBaseController::show(host, listener)) return false;
    // The match is exact. "TopCenter" gives the top; "BottomCenter", a missing entry or any other
    // text, "topcenter" included, gives the bottom.
    const bool top = m_cfgObj.getString(CFG_TAG_BANNERPOSITION) == OptString(CFG_TAG_BP_TOPCENTER);
    TopOnSdk::showBanner(ID(), top ? sandbox::TopOnBannerPosition::Top : sandbox::TopOnBannerPosition::Bottom);
    return true;
}

bool AdvertTopOnBannerController::close() {
    // The base's result isn't used: the banner is removed from the client whatever it says, and
    // the caller gets true, even if no banner was up.
    AdvertBaseController::close();
    TopOnSdk::removeBanner(ID());
    return true;
}

void AdvertTopOnBannerController::onLoaded(const std::string&) {
    // The base must take in the load before show is called, as show starts with the base's own
    // decision. The host and listener are the ones the base holds, and a refused show is dropped
    // without an error here.
    baseOnLoaded();
    show(m_gameObject, m_listener);  // a TopOn banner goes on screen as soon as it arrives
}

void AdvertTopOnBannerController::onLoadFailed(const std::string&, const std::string&, const std::string& msg) {
    // The message alone goes on to the base; the unit id and the error code are left out of both
    // the log line and the error text.
    adapterLog(kErrorLine, "Banner onAdFailed message " + msg);
    baseOnLoadFailed(msg);
}

void AdvertTopOnBannerController::onImpression(const std::string& id) {
    // Logged only. This handler doesn't call baseOnShowed, unlike onShown of the interstitial and
    // onPlayStarted of the rewarded video.
    adapterLog(kDebugLine, "Developer callback onAdImpress :" + id);
}

void AdvertTopOnBannerController::onClicked(const std::string&) {
    adapterLog(kDebugLine, "Banner HandleOnAdLeavingApplication message");
    baseOnClicked();
}

void AdvertTopOnBannerController::onAutoRefresh(const std::string& id) {
    adapterLog(kDebugLine, "Developer callback onAdAutoRefresh :" + id);
}

void AdvertTopOnBannerController::onAutoRefreshFailed(const std::string& id, const std::string& code,
                                                      const std::string& msg) {
    // A failed refresh isn't treated as a failed load: neither the state nor the listener is
    // touched, and the code is kept in the log line.
    adapterLog(kErrorLine, "Developer callback onAdAutoRefreshFail : " + id + "--code:" + code + "--msg:" + msg);
}

void AdvertTopOnBannerController::onClosed(const std::string&) {
    // The client reports an end in two ways, this one and the tapped close button. Both finish the
    // show through the base, and the text passed tells them apart.
    baseOnFinish(std::string("onAdClose"));
}

void AdvertTopOnBannerController::onCloseButtonTapped(const std::string&) {
    baseOnFinish(std::string("onAdCloseButtonTapped"));
}

// ---- interstitial

AdvertTopOnInterstitialController::AdvertTopOnInterstitialController(AdvertEntry cfgObj, OptString appName,
                                                                     OptString appDesc, bool ifDebug)
    : AdvertBaseController(kInterstitial, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {
    using Self = AdvertTopOnInterstitialController;
    using Routes = UnitRoutes<Self>;
    // Loaded and loadFailed are the two Load callbacks of this kind. A failed show belongs to
    // Show, since it concerns an ad that had already arrived.
    constexpr auto Load = CallbackPhase::Load;
    constexpr auto Show = CallbackPhase::Show;
    Routes::add(this, alive());
    sandbox::TopOnInterstitialReceiver r;
    r.loaded = Routes::to(&Self::onLoaded, Load);
    r.loadFailed = Routes::to(&Self::onLoadFailed, Load);
    r.shown = Routes::to(&Self::onShown, Show);
    r.showFailed = Routes::to(&Self::onShowFailed, Show);
    r.clicked = Routes::to(&Self::onClicked, Show);
    r.closed = Routes::to(&Self::onClosed, Show);
    r.videoStarted = Routes::to(&Self::onVideoStarted, Show);
    r.videoEnded = Routes::to(&Self::onVideoEnded, Show);
    r.videoFailed = Routes::to(&Self::onVideoFailed, Show);
    TopOnSdk::setInterstitialReceiver(std::move(r));
}

bool AdvertTopOnInterstitialController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertTopOnInterstitialController::request() {
    TopOnSdk::loadInterstitial(ID(), {});
    adapterLog(kDebugLine, "VESSATopOnInterstitialController load with " + ID());
}

bool AdvertTopOnInterstitialController::Loaded() {
    return AdvertBaseController::Loaded() && m_state == STATE_LOADED;
}

bool AdvertTopOnInterstitialController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    // A true result means that the client was asked to show the ad. Whether it came on screen is
    // told later, by onShown or onShowFailed.
    TopOnSdk::showInterstitial(ID());
    return true;
}

void AdvertTopOnInterstitialController::onLoaded(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onInteractionAdLoad " + id);
    baseOnLoaded();
}

void AdvertTopOnInterstitialController::onLoadFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "Interstitial onError message " + msg);
    baseOnLoadFailed(msg);
}

void AdvertTopOnInterstitialController::onShown(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onAdShow " + id);
    // The base hears of the show here and not in show(), so an ad that fails to appear isn't
    // reported as shown by this adapter.
    baseOnShowed();
}

void AdvertTopOnInterstitialController::onShowFailed(const std::string& id) {
    // The flag is cleared by hand because this handler raises no base event. Without this line the
    // adapter would still count as showing when the handler returns.
    m_showing = false;
    adapterLog(kErrorLine, "Developer callback onInterstitialAdFailedToShow :" + id);
}

void AdvertTopOnInterstitialController::onClicked(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onAdLeftApplication " + id);
    baseOnClicked();
}

void AdvertTopOnInterstitialController::onClosed(const std::string& id) {
    adapterLog(kDebugLine, "Interstitial onAdClosed " + id);
    // This ends the show for the base. The end of a video inside the ad doesn't, because the ad
    // can stay open after it.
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
    : AdvertBaseController(kRewardedVideo, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {
    using Self = AdvertTopOnRewardedVideoController;
    using Routes = UnitRoutes<Self>;
    constexpr auto Load = CallbackPhase::Load;
    constexpr auto Show = CallbackPhase::Show;
    // Units of this kind share one receiver, so constructing a second unit sets it again while the
    // first stays reachable through its own entry in the list.
    Routes::add(this, alive());
    sandbox::TopOnRewardedVideoReceiver r;
    r.loaded = Routes::to(&Self::onLoaded, Load);
    r.loadFailed = Routes::to(&Self::onLoadFailed, Load);
    r.playStarted = Routes::to(&Self::onPlayStarted, Show);
    r.playEnded = Routes::to(&Self::onPlayEnded, Show);
    r.playFailed = Routes::to(&Self::onPlayFailed, Show);
    r.closed = Routes::to(&Self::onClosed, Show);
    r.clicked = Routes::to(&Self::onClicked, Show);
    r.reward = Routes::to(&Self::onReward, Show);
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
    // Each query writes a debug line with the numeric state, before the base's test runs. The
    // number may therefore be older than the state used in the result below.
    adapterLog(kDebugLine,
               "VESSATopOnRewardVideoController ID " + ID() + " isLoaded called state " + std::to_string(m_state));
    return AdvertBaseController::Loaded() && m_state == STATE_LOADED;
}

bool AdvertTopOnRewardedVideoController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener)) return false;
    TopOnSdk::showRewardedVideo(ID());
    return true;
}

void AdvertTopOnRewardedVideoController::onLoaded(const std::string& id) {
    adapterLog(kDebugLine, "RewardVideo onInteractionAdLoad " + id);
    baseOnLoaded();
}

void AdvertTopOnRewardedVideoController::onLoadFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "RewardVideo onError message " + msg);
    baseOnLoadFailed(msg);
}

void AdvertTopOnRewardedVideoController::onPlayStarted(const std::string& id) {
    adapterLog(kDebugLine, "Rewardvideo onAdShow " + id);
    // The start of play stands for the ad coming on screen, as this kind has no separate callback
    // for that here.
    baseOnShowed();
}

void AdvertTopOnRewardedVideoController::onPlayEnded(const std::string& id) {
    // The end of the video neither rewards nor finishes: onReward gives the reward and onClosed
    // ends the show, so the game isn't resumed from here while the ad is still open.
    adapterLog(kDebugLine, "Developer onRewardedVideoAdPlayEnd------ " + id);
}

void AdvertTopOnRewardedVideoController::onPlayFailed(const std::string&, const std::string&, const std::string& msg) {
    adapterLog(kErrorLine, "Rewardvideo onErrorShow message " + msg);
    // An error of the show and not of the load, so it goes through baseOnError and not
    // baseOnLoadFailed.
    baseOnError(msg);
}

// The flag saying whether a reward was earned is ignored on purpose of the split between
// callbacks: onReward alone calls baseOnRewarded, so a close with true doesn't report a second
// reward.
void AdvertTopOnRewardedVideoController::onClosed(const std::string& id, bool) {
    adapterLog(kDebugLine, "Rewardvideo onAdClosed " + id);
    baseOnFinish(std::string("onRewardedVideoAdPlayClosed"));
}

void AdvertTopOnRewardedVideoController::onClicked(const std::string& id) {
    adapterLog(kDebugLine, "Rewardvideo onAdClicked " + id);
    baseOnClicked();
}

void AdvertTopOnRewardedVideoController::onReward(const std::string& id) {
    adapterLog(kDebugLine, "Rewardvideo onAdReward " + id);
    // The message is a fixed text; the client's callback brings nothing but the unit id, so no
    // amount or kind of reward can be read from it.
    baseOnRewarded(std::string("onReward"));
}

// ---- the family

namespace {

// Lines about the family as a whole carry the manager's tag, while the adapters write theirs
// through adapterLog.
void managerLog(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, AdvertManager::TAG, msg);
}

const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

// Reads the two parts of the app id, hands the settings to the client and then starts it. False
// means that nothing was passed to the client; true means that init was called, and started() is
// asked separately for the client's state.
bool start(const OptString& appId, bool ifDebug, sandbox::AdConsent consent) {
    // The client starts with "id|key"; without the bar there is nothing to start it with.
    if (!appId || appId->find('|') == std::string::npos) {
        managerLog(kErrorLine, "initVendor TopOn appid without | (appid|appkey expected), vendor skipped");
        return false;
    }
    // The first bar divides the text: "a1|k9" has its bar at 2, giving the id "a1" and the key
    // "k9". Later bars would stay in the key.
    const auto bar = appId->find('|');
    const std::string id = appId->substr(0, bar), key = appId->substr(bar + 1);
    const OptString channel = VESSAManager::channel();
    // Channel, debug flag and consent are handed over before init, so the client has them when it
    // starts. A missing channel is sent as an empty text.
    TopOnSdk::setChannel(channel.value_or(""));
    TopOnSdk::setLogDebug(ifDebug);
    TopOnSdk::setConsent(consent);
    TopOnSdk::init(id, key);
    // The bar's position was measured in the raw text but cuts the masked one, so maskTopOnAppId
    // has to leave the id and the bar in place. If it returned fewer than bar + 1 characters,
    // substr would throw.
    const std::string shown = maskTopOnAppId(*appId);
    managerLog(kDebugLine, "initVendor init TopOn channel " + channel.value_or("") + " appid " + id + " appkey " +
                               shown.substr(bar + 1) + " ifdebug " + trueFalse(ifDebug));
    return true;
}

}  // namespace

}  // namespace Vessa::advertisement::TopOn

namespace Vessa::advertisement {

// Gives the rest of the ad layer one table of functions to reach this network by. Start goes
// through the function above, which splits the app id first; consent, started and reset go
// straight to the client. The three maker entries tie each kind of ad to its adapter class.
const AdvertNetworkFamily& topOnFamily() {
    // One constant for the whole run, so the returned reference and pointers to it stay valid.
    static constexpr AdvertNetworkFamily family{
        .source = AdvertManager::ADSOURCE_TOPON,
        .start = TopOn::start,
        .setConsent = sandbox::TopOnSdk::setConsent,
        .started = sandbox::TopOnSdk::started,
        .reset = sandbox::TopOnSdk::reset,
        .shownAppId = maskTopOnAppId,
        .banner = makeAdvertController<TopOn::AdvertTopOnBannerController>,
        .interstitial = makeAdvertController<TopOn::AdvertTopOnInterstitialController>,
        .rewardedVideo = makeAdvertController<TopOn::AdvertTopOnRewardedVideoController>,
        .sandboxed = true,
    };
    return family;
}

}  // namespace Vessa::advertisement
