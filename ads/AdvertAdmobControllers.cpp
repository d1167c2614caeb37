// The Admob family: its start (the client takes no id; "appid" only has to be present),
// consent and reset, and its three adapters. Each load creates a fresh network object for
// the unit and attaches this adapter's handlers to that object only. In debug mode they
// use the network's published sample units.
#include <memory>
#include <string>
#include <utility>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/networks/AdmobSdk.h"
#include "engine/core/MainThread.h"

namespace Vessa::advertisement::Admob {

// Banner adapter. load passes through requestLoad to request, which builds a view and hangs the
// handlers on it; the network's events come back on the main thread as the on... methods, which
// hand them to the base events. show makes no network call and only updates the base's
// bookkeeping, while close is what takes the view down.
class AdvertAdmobBannerController : public AdvertBaseController {
public:
    AdvertAdmobBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    ~AdvertAdmobBannerController() override;
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;
    // True from the first request until close, whether or not the view has been filled.
    [[nodiscard]] bool hasBannerView() const { return m_BannerAd != nullptr; }

private:
    void request() override;
    // Lets requestLoad forget timed-out requests before a new one goes out. request destroys the
    // old view, so the next answer belongs to the new one; with the old start time still listed,
    // lateAnswer would drop that fill as late.
    [[nodiscard]] bool requestDropsEarlierAnswers() const override { return true; }
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onOpening();
    void onClosed(const std::string& arg);
    void onLeavingApplication();

    // Null before the first request and again after close. A failed load leaves it in place until
    // the next request replaces it.
    std::unique_ptr<sandbox::AdmobBannerView> m_BannerAd;
};

// Interstitial adapter. Unlike the banner it has to be told to show, and it tracks whether its ad
// is on screen, because request destroys the current ad object before making the next. load,
// onOpening and onClosed share the two flags below to put such a reload off until the close.
class AdvertAdmobInterstitialController : public AdvertBaseController {
public:
    AdvertAdmobInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    ~AdvertAdmobInterstitialController() override;
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;

private:
    void request() override;
    [[nodiscard]] bool requestDropsEarlierAnswers() const override { return true; }
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onOpening();
    void onClosed();
    void onLeavingApplication();

    // Null until the first request. Nothing in this class empties it afterwards, so it may hold an
    // ad that failed or was already shown; Loaded therefore asks the object itself.
    std::unique_ptr<sandbox::AdmobInterstitialAd> m_InterstitialAd;
    bool m_onScreen = false;       ///< opened and not closed yet
    // A single flag, so several loads during one show end in one reload.
    bool m_reloadAtClose = false;  ///< a load came while it was on screen
};

// Rewarded video adapter. It works like the interstitial but has two more events, a failed show
// and an earned reward, and it keeps no on-screen flag, so a reload is not put off until the
// close.
class AdvertAdmobRewardedVideoController : public AdvertBaseController {
public:
    // The network's sample id as the rewarded unit uses it (the same text as the interstitial's).
    AdvertAdmobRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    ~AdvertAdmobRewardedVideoController() override;
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;

private:
    void request() override;
    [[nodiscard]] bool requestDropsEarlierAnswers() const override { return true; }
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onOpening();
    void onFailedToShow(const std::string& message);
    void onEarnedReward(const std::string& reward);
    void onClosed();

    std::unique_ptr<sandbox::AdmobRewardedAd> m_RewardedAd;
};

using namespace sandbox;
using M = AdvertManager;
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;
// The rewarded unit uses the same sample id as the interstitial, as shipped by the
// network's own samples at the time.
constexpr const char* ADMOB_TEST_BANNER = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* ADMOB_TEST_INTERSTITIAL = "ca-app-pub-3940256099942544/1033173712";
// The base constructor copies this row into its own fields: type and source form the analytics
// event name, the controller name becomes the tag of adapterLog, and the sample unit replaces the
// configured one in ID() when debug mode is on.
constexpr AdvertAdapterIdentity kBanner{M::ADTYPE_BANNER, M::ADSOURCE_ADMOB, "AdmobBannerController",
                                        ADMOB_TEST_BANNER};
constexpr AdvertAdapterIdentity kInterstitial{M::ADTYPE_INTERSTITIAL, M::ADSOURCE_ADMOB, "AdmobIntersController",
                                              ADMOB_TEST_INTERSTITIAL};
constexpr AdvertAdapterIdentity kRewardedVideo{M::ADTYPE_REWARDVIDEO, M::ADSOURCE_ADMOB, "AdmobRewaredController",
                                               ADMOB_TEST_INTERSTITIAL};

// ---- banner

AdvertAdmobBannerController::AdvertAdmobBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                                         bool ifDebug)
    : AdvertBaseController(kBanner, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {}

// Releases the view through its unique_ptr. A handler still queued on the main thread then finds
// the base's token expired and does nothing.
AdvertAdmobBannerController::~AdvertAdmobBannerController() = default;

bool AdvertAdmobBannerController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    return requestLoad(host, listener);
}

void AdvertAdmobBannerController::request() {
    // The old view is taken down explicitly before its pointer is overwritten, so two banners of
    // this adapter do not stay up together.
    if (m_BannerAd) m_BannerAd->Destroy();
    m_BannerAd = std::make_unique<AdmobBannerView>(ID(), AdmobAdSize::Banner, AdmobAdPosition::Bottom);
    adapterLog(kDebugLine, "VESSAAdAdmobBannerController show with " + ID());
    using Self = AdvertAdmobBannerController;
    // Handlers go on before LoadAd: an answer arriving earlier would reach nobody, and the request
    // would sit in STATE_LOADING until it timed out. handOver copies the arguments, so a message
    // outlives the network's callback.
    auto& e = m_BannerAd->events();
    e.OnAdLoaded.add(handOver(this, &Self::onLoaded));
    e.OnAdFailedToLoad.add(handOver(this, &Self::onFailedToLoad));
    e.OnAdOpening.add(handOver(this, &Self::onOpening));
    e.OnAdClosed.add(handOver(this, &Self::onClosed));
    e.OnAdLeavingApplication.add(handOver(this, &Self::onLeavingApplication));
    m_BannerAd->LoadAd(AdmobAdRequest{});
}

// For the banner type the base returns true even before a fill, so this says nothing about the
// view; it still fails an overdue request on the way.
bool AdvertAdmobBannerController::Loaded() {
    return AdvertBaseController::Loaded();
}

bool AdvertAdmobBannerController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    return AdvertBaseController::show(host, listener);  // the view is on screen once loaded
}

bool AdvertAdmobBannerController::close() {
    AdvertBaseController::close();
    // A second close finds no view, skips this and still returns true.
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
    const std::string text = "errcode " + message;
    adapterLog(kErrorLine, "Banner onAdFailed message " + text);
    // Through baseOnLoadFailed rather than baseOnError, so the answer to a request already failed
    // by the timeout is not counted as a second failure.
    baseOnLoadFailed(text);
}

void AdvertAdmobBannerController::onOpening() {
    // Counts as a show in the statistics, but the show limit that triggers a reload does not apply
    // to the banner type.
    baseOnShowed();
}

void AdvertAdmobBannerController::onClosed(const std::string& arg) {
    baseOnFinish(arg);
}

void AdvertAdmobBannerController::onLeavingApplication() {
    adapterLog(kDebugLine, "Banner HandleOnAdLeavingApplication message");
    // No separate click event is attached in request, so leaving the application is what counts as
    // the click.
    baseOnClicked();
}

// ---- interstitial

AdvertAdmobInterstitialController::AdvertAdmobInterstitialController(AdvertEntry cfgObj, OptString appName,
                                                                     OptString appDesc, bool ifDebug)
    : AdvertBaseController(kInterstitial, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {}

AdvertAdmobInterstitialController::~AdvertAdmobInterstitialController() = default;

bool AdvertAdmobInterstitialController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (m_onScreen) {
        // A new ad would destroy the one on screen, whose close would then never come: the
        // reload (a show limit asks for it as the ad opens) waits for that close.
        AdvertBaseController::load(host, listener);
        // The base load above only keeps the host and listener; no request has gone out yet. True
        // still tells the caller that the load was accepted.
        m_reloadAtClose = true;
        return true;
    }
    return requestLoad(host, listener);
}

void AdvertAdmobInterstitialController::request() {
    // Reached only through requestLoad, which load skips while m_onScreen is set; otherwise this
    // would destroy the ad the player is looking at.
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
    // The base check comes first because it also fails an overdue request and reloads an expired
    // ad. It may return true with nothing loaded when "loadSecond" sets no limit, so the object's
    // existence and its own IsLoaded decide the rest.
    return AdvertBaseController::Loaded() && m_InterstitialAd && m_InterstitialAd->IsLoaded();
}

bool AdvertAdmobInterstitialController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    // The base show calls the virtual Loaded, so a true result means m_InterstitialAd exists and
    // is filled; that is what allows the dereference below.
    if (!AdvertBaseController::show(host, listener)) return false;
    m_InterstitialAd->Show();
    return true;
}

void AdvertAdmobInterstitialController::onLoaded() {
    adapterLog(kDebugLine, "Interstitial onInteractionAdLoad");
    baseOnLoaded();
}

void AdvertAdmobInterstitialController::onFailedToLoad(const std::string& message) {
    adapterLog(kErrorLine, "Interstitial onError message " + message);
    baseOnLoadFailed(message);
}

void AdvertAdmobInterstitialController::onOpening() {
    adapterLog(kDebugLine, "Interstitial onAdShow");
    // Must be set before baseOnShowed, which may call load at the show limit. With "showTimes" 1
    // the first opening already brings the count to 1 and asks for a reload; load then sees the
    // flag and waits for the close.
    m_onScreen = true;
    baseOnShowed();
}

void AdvertAdmobInterstitialController::onClosed() {
    adapterLog(kDebugLine, "Interstitial onAdClosed");
    // Cleared before baseOnFinish and the reload below: a load made by the listener in onAdFinish,
    // or the one here, would otherwise be put off again with no close left to release it.
    m_onScreen = false;
    baseOnFinish(std::string("AdClosed"));
    // The flag is reset before load runs. If the listener already started a request in onAdFinish,
    // requestLoad finds it pending and sends no second one. baseOnFinish has emptied m_gameObject,
    // so this load brings no host.
    if (std::exchange(m_reloadAtClose, false)) load(m_gameObject, m_listener);
}

void AdvertAdmobInterstitialController::onLeavingApplication() {
    adapterLog(kDebugLine, "Interstitial onAdLeftApplication");
    baseOnClicked();
}

// ---- rewarded video

AdvertAdmobRewardedVideoController::AdvertAdmobRewardedVideoController(AdvertEntry cfgObj, OptString appName,
                                                                       OptString appDesc, bool ifDebug)
    : AdvertBaseController(kRewardedVideo, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {}

AdvertAdmobRewardedVideoController::~AdvertAdmobRewardedVideoController() = default;

// No wait for a close here: when onOpening reaches the show limit, the next request may go out
// while the video is still on screen, and request then replaces m_RewardedAd.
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
    // The network hands over an AdmobReward, while the handler takes text. The reward is turned
    // into a string inside the callback, and only that copy travels to the main thread.
    auto earned = handOver(this, &Self::onEarnedReward);
    e.OnUserEarnedReward.add([earned](const AdmobReward& reward) { earned(reward.toString()); });
    e.OnAdClosed.add(handOver(this, &Self::onClosed));
    m_RewardedAd->LoadAd(AdmobAdRequest{});
}

bool AdvertAdmobRewardedVideoController::Loaded() {
    // Same order as the interstitial: the base check with its expiry and reload first, then the
    // object, which is null before the first request.
    return AdvertBaseController::Loaded() && m_RewardedAd && m_RewardedAd->IsLoaded();
}

bool AdvertAdmobRewardedVideoController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    // The adapter's own Loaded has run inside the base show, so m_RewardedAd is set when this
    // passes.
    if (!AdvertBaseController::show(host, listener)) return false;
    m_RewardedAd->Show();
    return true;
}

void AdvertAdmobRewardedVideoController::onLoaded() {
    adapterLog(kDebugLine, "RewardVideo onInteractionAdLoad");
    baseOnLoaded();
}

void AdvertAdmobRewardedVideoController::onFailedToLoad(const std::string& message) {
    adapterLog(kErrorLine, "RewardVideo onError message " + message);
    baseOnLoadFailed(message);
}

void AdvertAdmobRewardedVideoController::onOpening() {
    adapterLog(kDebugLine, "Rewardvideo onAdShow");
    baseOnShowed();
}

void AdvertAdmobRewardedVideoController::onFailedToShow(const std::string& message) {
    adapterLog(kErrorLine, "Rewardvideo onErrorShow message " + message);
    // Not a load answer, so it bypasses the late-answer check. With no request pending,
    // baseOnError clears m_showing and leaves the count of failed requests alone, so a failed show
    // does not delay the next load.
    baseOnError(message);
}

void AdvertAdmobRewardedVideoController::onEarnedReward(const std::string& reward) {
    adapterLog(kDebugLine, "Rewardvideo onAdReward");
    // The reward does not end the show: m_showing stays set until onClosed. The text goes to the
    // listener, not into the analytics event.
    baseOnRewarded(reward);
}

void AdvertAdmobRewardedVideoController::onClosed() {
    adapterLog(kDebugLine, "Rewardvideo onAdClosed");
    // The fixed text becomes the value of the "onAdClosed" analytics event.
    baseOnFinish(std::string("AdClosed"));
}

// ---- the family

namespace {

// Ignores the app id and the debug flag. Consent is set before Initialize so that the client
// starts with the player's answer. True only means that the start was asked for: initialisation
// finishes later, and its status is just logged.
bool start(const OptString&, bool, AdConsent consent) {
    MobileAds::setConsent(consent);
    MobileAds::Initialize([](const AdmobInitializationStatus& status) {
        // The client answers on its own thread; the line is written on the main one.
        eng::MainThread::post([text = status.text] {
            VESSAUtil::VESSALog(kDebugLine, AdvertManager::TAG, "initVendor init admob status " + text);
        });
    });
    return true;
}

}  // namespace

}  // namespace Vessa::advertisement::Admob

namespace Vessa::advertisement {

// The row through which the rest of the program reaches this network, as plain function pointers.
// It is a static constant, so the returned reference stays valid for the whole run. The three make
// entries decide which class serves each ad type, and designated initialisers must keep the order
// of the struct's fields.
const AdvertNetworkFamily& admobFamily() {
    static constexpr AdvertNetworkFamily family{
        .source = AdvertManager::ADSOURCE_ADMOB,
        .start = Admob::start,
        .setConsent = sandbox::MobileAds::setConsent,
        .started = sandbox::MobileAds::initialized,
        .reset = sandbox::MobileAds::reset,
        .shownAppId = nullptr,
        .banner = makeAdvertController<Admob::AdvertAdmobBannerController>,
        .interstitial = makeAdvertController<Admob::AdvertAdmobInterstitialController>,
        .rewardedVideo = makeAdvertController<Admob::AdvertAdmobRewardedVideoController>,
        .sandboxed = true,
    };
    return family;
}

}  // namespace Vessa::advertisement
