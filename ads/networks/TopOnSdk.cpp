/*
 * Simulates an ad client in memory: Sandbox decides how loads and shows turn out, SandboxScreen
 * puts the ads up, and receivers hear the results. One locked State holds the receivers and, for
 * each kind of ad, the ids that are loaded. A filled load adds its id, and a show needs to find it
 * there; interstitial and rewarded shows take it out, while a banner stays until it is closed or
 * removed. Callbacks go through Sandbox::deliver and look up the receiver at that moment. init has
 * to come before a load, or the load is answered with a failure.
 */
#include "ads/networks/TopOnSdk.h"

#include <set>

#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxClient.h"
#include "ads/networks/SandboxScreen.h"

namespace Vessa::advertisement::sandbox {
namespace {

constexpr const char* NOT_STARTED_CODE = "-1";
constexpr const char* NOT_STARTED_MSG = "sdk not initialized";

struct State {
    bool started = false;
    int initCount = 0;
    bool logDebug = false;
    std::string channel, appId;
    TopOnBannerReceiver banner;
    TopOnInterstitialReceiver interstitial;
    TopOnRewardedVideoReceiver rewarded;
    // Ids that are filled and not yet used up. Being sets, they do not count fills: two filled
    // loads of one interstitial id still allow a single show.
    std::set<std::string> bannersLoaded, interstitialsLoaded, rewardedLoaded;
    TopOnBannerSize lastBannerSize;
};

// Built on first use, so code running during static initialisation cannot reach it too early.
SandboxClient<State>& client() {
    static SandboxClient<State> c;
    return c;
}

// The receiver in force when the answer is delivered (the last one set by then).
template <class R>
R receiver(R State::*which) {
    return client().get(which);
}

bool isStarted() {
    return client().get(&State::started);
}

// Requests of one kind share this shape: decide now, answer on the worker later.
template <class R>
void load(const std::string& id, R State::*which, std::set<std::string> State::*loaded) {
    // A load before init still gets its answer, through the same loadFailed callback as a miss,
    // but with no delay. The sandbox is not asked for a decision and no id is stored.
    if (!isStarted()) {
        Sandbox::deliver(0, [id, which] {
            if (auto f = receiver(which).loadFailed) f(id, NOT_STARTED_CODE, NOT_STARTED_MSG);
        });
        return;
    }
    const auto answer = Sandbox::decideLoad(Sandbox::TOPON);
    // The outcome is fixed when the request is made; the delivery alone waits for the latency. The
    // lambda carries member pointers instead of a copy of the receiver, so a receiver set in the
    // meantime gets the answer.
    Sandbox::deliver(answer.latency, [id, which, loaded, answer] {
        if (answer.filled) {
            {
                // The id is stored before the loaded callback runs, so a receiver can show the
                // unit straight from it. The inner scope releases the lock first, because such a
                // show takes it again.
                auto [lock, s] = client().locked();
                (s.*loaded).insert(id);
            }
            if (auto f = receiver(which).loaded) f(id);
        } else if (auto f = receiver(which).loadFailed) {
            f(id, answer.code, answer.message);
        }
    });
}

// Tests and removes in one step under the lock, so of two shows competing for one loaded id just
// one gets true. An unknown id gives false and changes nothing.
bool consume(std::set<std::string> State::*loaded, const std::string& id) {
    auto [lock, s] = client().locked();
    return (s.*loaded).erase(id) > 0;
}

// Hands fn to the sandbox's worker with no delay, so a receiver is not called from inside the show
// or button handler that raised the event.
void later(std::function<void()> fn) {
    Sandbox::deliver(0, std::move(fn));
}

}  // namespace

void TopOnSdk::setChannel(const std::string& channel) {
    auto [lock, s] = client().locked();
    s.channel = channel;
}

void TopOnSdk::setLogDebug(bool on) {
    auto [lock, s] = client().locked();
    s.logDebug = on;
}

// Calling it again replaces the app id and raises the count: after two calls started is true and
// initCount is 2. The key is ignored, and no load starts here.
void TopOnSdk::init(const std::string& appId, const std::string& /*appKey*/) {
    auto [lock, s] = client().locked();
    s.started = true;
    s.appId = appId;
    ++s.initCount;
}

// Replaces the whole receiver: a callback left empty in r is empty from now on, not kept from the
// previous receiver. The same goes for the two setters below.
void TopOnSdk::setBannerReceiver(TopOnBannerReceiver r) {
    auto [lock, s] = client().locked();
    s.banner = std::move(r);
}

void TopOnSdk::setInterstitialReceiver(TopOnInterstitialReceiver r) {
    auto [lock, s] = client().locked();
    s.interstitial = std::move(r);
}

void TopOnSdk::setRewardedVideoReceiver(TopOnRewardedVideoReceiver r) {
    auto [lock, s] = client().locked();
    s.rewarded = std::move(r);
}

void TopOnSdk::loadBanner(const std::string& id, const TopOnBannerSize& size) {
    {
        auto [lock, s] = client().locked();
        // Recorded even if the load then fails for lack of init; the size has no influence on the
        // answer.
        s.lastBannerSize = size;
    }
    load(id, &State::banner, &State::bannersLoaded);
}

void TopOnSdk::showBanner(const std::string& id, TopOnBannerPosition position) {
    {
        auto [lock, s] = client().locked();
        // The id is looked up but left in the set, so a banner can be shown again without a new
        // load. An id that is not loaded returns with no callback.
        if (!s.bannersLoaded.count(id)) return;  // nothing to show yet
    }
    const auto b = Sandbox::behaviour(Sandbox::TOPON);
    BannerHandlers h;
    h.clicked = [id] {
        later([id] {
            if (auto f = receiver(&State::banner).clicked) f(id);
        });
    };
    h.closed = [id] {
        // Forgotten before the callbacks go out, so a receiver that shows the banner again from
        // closed has to load it first.
        consume(&State::bannersLoaded, id);
        later([id] {
            const auto r = receiver(&State::banner);
            if (r.closeButtonTapped) r.closeButtonTapped(id);
            if (r.closed) r.closed(id);
        });
    };
    // A refresh asks for a load decision of its own. A failed one is reported but leaves the id in
    // the loaded set, so the banner still counts as loaded.
    h.refresh = [id] {
        const auto answer = Sandbox::decideLoad(Sandbox::TOPON);
        Sandbox::deliver(answer.latency, [id, answer] {
            const auto r = receiver(&State::banner);
            if (answer.filled && r.autoRefresh) r.autoRefresh(id);
            if (!answer.filled && r.autoRefreshFailed) r.autoRefreshFailed(id, answer.code, answer.message);
        });
    };
    h.refreshSeconds = b.bannerRefreshSeconds;
    SandboxScreen::showBanner(
        {Sandbox::TOPON, id, position == TopOnBannerPosition::Top ? BannerEdge::Top : BannerEdge::Bottom,
         b.bannerClosable},
        std::move(h));
    later([id] {
        if (auto f = receiver(&State::banner).impression) f(id);
    });
}

// Sends no closed callback, unlike a tap on the banner's close button.
void TopOnSdk::removeBanner(const std::string& id) {
    SandboxScreen::removeBanner(Sandbox::TOPON, id);
    consume(&State::bannersLoaded, id);
}

void TopOnSdk::loadInterstitial(const std::string& id, const std::map<std::string, std::string>&) {
    load(id, &State::interstitial, &State::interstitialsLoaded);
}

void TopOnSdk::showInterstitial(const std::string& id) {
    auto failed = [id] {
        later([id] {
            if (auto f = receiver(&State::interstitial).showFailed) f(id);
        });
    };
    // The order counts: consume runs first, and decideShowFails is asked only if there was an ad
    // to use. A show failed by that decision has therefore spent its ad, and the next one needs a
    // new load.
    if (!consume(&State::interstitialsLoaded, id) || Sandbox::decideShowFails(Sandbox::TOPON)) return failed();
    // Decided once and captured by both lambdas below so that they agree: true leads to shown,
    // videoFailed and closed, false to shown, videoStarted, videoEnded and closed.
    const bool videoFails = Sandbox::decideVideoFails(Sandbox::TOPON);
    SandboxScreen::Handlers h;
    h.ended = [id, videoFails](AdOutcome) {
        later([id, videoFails] {
            const auto r = receiver(&State::interstitial);
            if (r.videoEnded && !videoFails) r.videoEnded(id);
            if (r.closed) r.closed(id);
        });
    };
    h.clicked = [id] {
        later([id] {
            if (auto f = receiver(&State::interstitial).clicked) f(id);
        });
    };
    // When the screen refuses the ad, the id is already used up, so this failure also calls for a
    // new load.
    if (!SandboxScreen::present(AdKind::Interstitial, Sandbox::TOPON, id, AdOutcome::Completed, std::move(h)))
        return failed();
    const auto b = Sandbox::behaviour(Sandbox::TOPON);
    later([id, videoFails, b] {
        const auto r = receiver(&State::interstitial);
        if (r.shown) r.shown(id);
        if (videoFails) {
            if (r.videoFailed) r.videoFailed(id, b.showErrorCode, b.showErrorMessage);
        } else if (r.videoStarted) {
            r.videoStarted(id);
        }
    });
}

void TopOnSdk::loadRewardedVideo(const std::string& id, const std::map<std::string, std::string>&) {
    load(id, &State::rewarded, &State::rewardedLoaded);
}

void TopOnSdk::showRewardedVideo(const std::string& id) {
    const auto b = Sandbox::behaviour(Sandbox::TOPON);
    auto failed = [id, b] {
        later([id, b] {
            if (auto f = receiver(&State::rewarded).playFailed) f(id, b.showErrorCode, b.showErrorMessage);
        });
    };
    if (!consume(&State::rewardedLoaded, id) || Sandbox::decideShowFails(Sandbox::TOPON)) return failed();
    SandboxScreen::Handlers h;
    // A Completed outcome gives playEnded, reward and closed with true, in that order. Any other
    // outcome gives closed with false alone, so the reward is tied to watching to the end.
    h.ended = [id](AdOutcome outcome) {
        later([id, outcome] {
            const auto r = receiver(&State::rewarded);
            const bool rewarded = outcome == AdOutcome::Completed;
            if (rewarded) {
                if (r.playEnded) r.playEnded(id);
                if (r.reward) r.reward(id);
            }
            if (r.closed) r.closed(id, rewarded);
        });
    };
    h.clicked = [id] {
        later([id] {
            if (auto f = receiver(&State::rewarded).clicked) f(id);
        });
    };
    if (!SandboxScreen::present(AdKind::RewardedVideo, Sandbox::TOPON, id, Sandbox::decideRewardedEnd(Sandbox::TOPON),
                                std::move(h)))
        return failed();
    later([id] {
        if (auto f = receiver(&State::rewarded).playStarted) f(id);
    });
}

void TopOnSdk::setConsent(AdConsent consent) {
    Sandbox::setConsent(Sandbox::TOPON, consent);
}

bool TopOnSdk::started() {
    return isStarted();
}

std::string TopOnSdk::channel() {
    return client().get(&State::channel);
}

bool TopOnSdk::logDebug() {
    return client().get(&State::logDebug);
}

std::string TopOnSdk::appId() {
    return client().get(&State::appId);
}

int TopOnSdk::initCount() {
    return client().get(&State::initCount);
}

// Looks without using the ad up, so a true answer still leaves the id for the show.
bool TopOnSdk::hasInterstitial(const std::string& id) {
    auto [lock, s] = client().locked();
    return s.interstitialsLoaded.count(id) > 0;
}

bool TopOnSdk::hasRewardedVideo(const std::string& id) {
    auto [lock, s] = client().locked();
    return s.rewardedLoaded.count(id) > 0;
}

TopOnBannerSize TopOnSdk::lastBannerSize() {
    return client().get(&State::lastBannerSize);
}

void TopOnSdk::reset() {
    client().reset();
}

}  // namespace Vessa::advertisement::sandbox
