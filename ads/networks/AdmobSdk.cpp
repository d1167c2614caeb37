/*
 * Plays the Admob client in process: Sandbox decides how loads and shows turn out, SandboxScreen
 * displays the ads, and events come back as queued answers. One locked Client record holds the
 * start flag, the created unit ids and the generation stamped on each ad object.
 * MobileAds::Initialize has to come before LoadAd, or the load fails. A load goes through
 * requestLoad, which sets the loaded flag before raising the event; a full-screen show needs that
 * flag and clears it once the screen accepts the ad. Objects created before a reset stay silent
 * after it.
 */
#include "ads/networks/AdmobSdk.h"

#include <atomic>
#include <sstream>

#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxClient.h"
#include "ads/networks/SandboxScreen.h"

namespace Vessa::advertisement::sandbox {
namespace {

struct Client {
    bool initialized = false;
    std::vector<std::string> created;
    std::uint64_t generation = 0;  // objects of an earlier generation answer nobody after a reset
};

SandboxClient<Client>& client() {
    static SandboxClient<Client> c;
    return c;
}

// Stores the id and reads the generation under one lock, so the stamp belongs to the same
// generation as the list that received the id.
std::uint64_t noteCreated(const std::string& unitId) {
    auto [lock, c] = client().locked();
    c.created.push_back(unitId);
    return c.generation;
}

bool initializedNow() {
    auto [lock, c] = client().locked();
    return c.initialized;
}

// Zero delay still means the queue: the event is raised after the calling method has handed it
// over, not from inside Show or a click handler.
void later(std::function<void()> fn) {
    Sandbox::deliver(0, std::move(fn));
}

// Shared by the three object kinds: the unit, the load flag, and whether it was dropped.
struct Common {
    // The flags are atomic because answers set or test them on the worker while the owner reads
    // them or destroys the object on another thread.
    std::string unitId;
    std::uint64_t generation = 0;
    std::atomic<bool> loaded{false};
    std::atomic<bool> destroyed{false};
    bool sameGeneration() const {
        auto [lock, c] = client().locked();
        return generation == c.generation;
    }
    bool live() const { return !destroyed && sameGeneration(); }
};

// Decides the load now and answers on the worker; `ok` and `failed` raise the events.
template <class S>
void requestLoad(const std::shared_ptr<S>& s, std::function<void(S&)> ok,
                 std::function<void(S&, const std::string&)> failed) {
    // Queued answers hold the state weakly, so a load on its way does not keep a dropped object
    // alive.
    std::weak_ptr<S> w = s;
    if (!initializedNow()) {
        later([w, failed] {
            if (auto p = w.lock(); p && p->live()) failed(*p, "Mobile Ads not initialized");
        });
        return;
    }
    // Decided at the time of the request, so random draws and the recorded consent follow the
    // order of LoadAd calls, not the order in which answers arrive.
    const auto answer = Sandbox::decideLoad(Sandbox::ADMOB);
    Sandbox::deliver(answer.latency, [w, ok, failed, answer] {
        auto p = w.lock();
        // Checked again on delivery, since the object may have been dropped, destroyed or outlived
        // by a reset during the latency.
        if (!p || !p->live()) return;
        if (answer.filled) {
            // Set before the event, so a handler that calls IsLoaded or Show from OnAdLoaded finds
            // the ad ready.
            p->loaded = true;
            ok(*p);
        } else {
            failed(*p, answer.code + " " + answer.message);
        }
    });
}

}  // namespace

// A reward of type "coins" and amount 1 reads "Reward type coins amount 1"; the stream prints a
// whole double without decimals.
std::string AdmobReward::toString() const {
    std::ostringstream out;
    out << "Reward type " << type << " amount " << amount;
    return out.str();
}

void MobileAds::Initialize(std::function<void(const AdmobInitializationStatus&)> done) {
    {
        auto [lock, c] = client().locked();
        // Set at once, not when `done` runs: a LoadAd made before the status arrives is already
        // accepted.
        c.initialized = true;
    }
    Sandbox::deliver(Sandbox::decideLatency(Sandbox::ADMOB), [done = std::move(done)] {
        if (done) done(AdmobInitializationStatus{"Ready"});
    });
}

void MobileAds::setConsent(AdConsent consent) {
    Sandbox::setConsent(Sandbox::ADMOB, consent);
}

bool MobileAds::initialized() {
    return initializedNow();
}

std::vector<std::string> MobileAds::createdUnitIds() {
    auto [lock, c] = client().locked();
    return c.created;
}

void MobileAds::reset() {
    client().reset();
}

// ---- banner view

struct AdmobBannerView::State : Common {
    AdmobAdPosition position = AdmobAdPosition::Bottom;
    Events events;
};

AdmobBannerView::AdmobBannerView(std::string unitId, AdmobAdSize, AdmobAdPosition position)
    : s_(std::make_shared<State>()) {
    s_->unitId = std::move(unitId);
    s_->position = position;
    // Reads the id from the state because the parameter has been moved from.
    s_->generation = noteCreated(s_->unitId);
}

AdmobBannerView::~AdmobBannerView() {
    // Silences answers still queued; taking the banner off the screen is the work of Destroy.
    s_->destroyed = true;
}

void AdmobBannerView::LoadAd(const AdmobAdRequest&) {
    requestLoad<State>(
        s_,
        [w = std::weak_ptr<State>(s_)](State& s) {
            // A tap opens the ad's page over the app, leads out of it, and the page closes
            // when the player comes back.
            BannerHandlers h;
            // The screen keeps this handler while the banner is up, so it holds the state weakly;
            // the inner check covers a view destroyed between the tap and its answer.
            h.clicked = [w] {
                later([w] {
                    auto p = w.lock();
                    if (!p || !p->live()) return;
                    p->events.OnAdOpening.raise();
                    p->events.OnAdLeavingApplication.raise();
                    p->events.OnAdClosed.raise("Banner page closed");
                });
            };
            // The banner is handed to the screen before OnAdLoaded is raised, so handlers run with
            // the view already placed.
            SandboxScreen::showBanner(
                {Sandbox::ADMOB, s.unitId, s.position == AdmobAdPosition::Top ? BannerEdge::Top : BannerEdge::Bottom},
                std::move(h));
            s.events.OnAdLoaded.raise();
        },
        [](State& s, const std::string& msg) { s.events.OnAdFailedToLoad.raise(msg); });
}

void AdmobBannerView::Destroy() {
    s_->destroyed = true;
    SandboxScreen::removeBanner(Sandbox::ADMOB, s_->unitId);
}

const std::string& AdmobBannerView::unitId() const {
    return s_->unitId;
}
AdmobBannerView::Events& AdmobBannerView::events() {
    return s_->events;
}

// ---- interstitial

struct AdmobInterstitialAd::State : Common {
    Events events;
};

AdmobInterstitialAd::AdmobInterstitialAd(std::string unitId) : s_(std::make_shared<State>()) {
    s_->unitId = std::move(unitId);
    s_->generation = noteCreated(s_->unitId);
}

AdmobInterstitialAd::~AdmobInterstitialAd() {
    s_->destroyed = true;
}

void AdmobInterstitialAd::LoadAd(const AdmobAdRequest&) {
    requestLoad<State>(
        s_, [](State& s) { s.events.OnAdLoaded.raise(); },
        [](State& s, const std::string& msg) { s.events.OnAdFailedToLoad.raise(msg); });
}

bool AdmobInterstitialAd::IsLoaded() const {
    return s_->loaded && !s_->destroyed;
}

void AdmobInterstitialAd::Show() {
    // The network has no show-failure event for interstitials: a show that cannot be made
    // does nothing.
    if (!IsLoaded()) return;
    // As with the network itself, an interstitial destroyed while on screen reports nothing
    // more: its close goes to nobody.
    std::shared_ptr<State> keep = s_;
    SandboxScreen::Handlers h;
    // The outcome is ignored: an interstitial has no reward, and any end is reported as a close.
    h.ended = [keep](AdOutcome) {
        later([keep] {
            if (keep->live()) keep->events.OnAdClosed.raise();
        });
    };
    h.clicked = [keep] {
        later([keep] {
            if (keep->live()) keep->events.OnAdLeavingApplication.raise();
        });
    };
    // A refused present leaves `loaded` set, so the same ad can be shown later.
    if (!SandboxScreen::present(AdKind::Interstitial, Sandbox::ADMOB, s_->unitId, AdOutcome::Completed, std::move(h)))
        return;
    // An ad is good for one show; another needs a new LoadAd.
    s_->loaded = false;
    later([keep] {
        // Tests the generation only, unlike the close: an ad destroyed right after Show still
        // reports its opening.
        if (keep->sameGeneration()) keep->events.OnAdOpening.raise();
    });
}

void AdmobInterstitialAd::Destroy() {
    s_->destroyed = true;
}

const std::string& AdmobInterstitialAd::unitId() const {
    return s_->unitId;
}
AdmobInterstitialAd::Events& AdmobInterstitialAd::events() {
    return s_->events;
}

// ---- rewarded ad

struct AdmobRewardedAd::State : Common {
    Events events;
};

AdmobRewardedAd::AdmobRewardedAd(std::string unitId) : s_(std::make_shared<State>()) {
    s_->unitId = std::move(unitId);
    s_->generation = noteCreated(s_->unitId);
}

// Dropping a rewarded ad does not destroy it: an ad on screen still reports its end.
AdmobRewardedAd::~AdmobRewardedAd() = default;

void AdmobRewardedAd::LoadAd(const AdmobAdRequest&) {
    requestLoad<State>(
        s_, [](State& s) { s.events.OnAdLoaded.raise(); },
        [](State& s, const std::string& msg) { s.events.OnAdFailedToLoad.raise(msg); });
}

bool AdmobRewardedAd::IsLoaded() const {
    return s_->loaded;
}

void AdmobRewardedAd::Show() {
    // Kept alive by the screen's handlers until the ad has ended.
    std::shared_ptr<State> keep = s_;
    const auto b = Sandbox::behaviour(Sandbox::ADMOB);
    // Returns nothing, which lets each early exit below read `return failed(...)`. The failure
    // reaches handlers through the queue, and `loaded` stays as it was.
    auto failed = [keep, b](const std::string& msg) {
        later([keep, msg] {
            if (keep->live()) keep->events.OnAdFailedToShow.raise(msg);
        });
    };
    // Tested before the random draw, so a show without an ad does not shift the sequence of later
    // decisions.
    if (!IsLoaded()) return failed("Ad not ready");
    if (Sandbox::decideShowFails(Sandbox::ADMOB)) return failed(b.showErrorCode + " " + b.showErrorMessage);
    SandboxScreen::Handlers h;
    h.ended = [keep](AdOutcome outcome) {
        later([keep, outcome] {
            if (!keep->sameGeneration()) return;
            // The reward comes before the close, so a handler of OnAdClosed can already know
            // whether it was earned. A skipped ad raises the close alone.
            if (outcome == AdOutcome::Completed) keep->events.OnUserEarnedReward.raise(AdmobReward{"coins", 1});
            keep->events.OnAdClosed.raise();
        });
    };
    // How the ad will end is drawn before it starts, and the draw is spent even when the screen
    // refuses because another ad is up.
    if (!SandboxScreen::present(AdKind::RewardedVideo, Sandbox::ADMOB, s_->unitId,
                                Sandbox::decideRewardedEnd(Sandbox::ADMOB), std::move(h)))
        return failed("Another ad is showing");
    s_->loaded = false;
    later([keep] {
        if (keep->sameGeneration()) keep->events.OnAdOpening.raise();
    });
}

const std::string& AdmobRewardedAd::unitId() const {
    return s_->unitId;
}
AdmobRewardedAd::Events& AdmobRewardedAd::events() {
    return s_->events;
}

}  // namespace Vessa::advertisement::sandbox
