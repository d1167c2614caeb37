/*
 * Holds the sandbox ads currently on screen in one mutex-guarded model and turns frame time and
 * taps into calls to the handlers stored with each ad. `present` and `showBanner` fill the model;
 * `advance`, the tap methods and `removeBanner` change or empty it. Methods that report something
 * take the handler out under the lock and call it after unlocking, because the mutex is not
 * recursive and a handler may call back into this class, for instance to present the next ad.
 */
#include "ads/networks/SandboxScreen.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Vessa::advertisement::sandbox {
namespace {

struct Strip {
    ScreenBanner banner;
    BannerHandlers handlers;
    double sinceRefresh = 0;  // seconds of game time
};

struct Model {
    std::mutex m;
    // `present` sets the ad, `headlessEnd` and `handlers` together; the latter two matter only
    // while `ad` is set.
    std::optional<ScreenAd> ad;
    AdOutcome headlessEnd = AdOutcome::Completed;
    SandboxScreen::Handlers handlers;
    std::vector<Strip> banners;
};

Model& model() {
    static Model m;
    return m;
}

// Takes the ad off screen; the caller raises the ending outside the lock.
SandboxScreen::Handlers takeDown(Model& m) {
    // The caller must hold `m.m`. Emptying the stored handlers along with the ad means an ending
    // can be reported only once.
    m.ad.reset();
    return std::exchange(m.handlers, {});
}

}  // namespace

std::optional<ScreenAd> SandboxScreen::current() {
    auto& m = model();
    std::lock_guard lock(m.m);
    return m.ad;
}

bool SandboxScreen::fullScreenShowing() {
    return current().has_value();
}

std::vector<ScreenBanner> SandboxScreen::banners() {
    auto& m = model();
    std::lock_guard lock(m.m);
    std::vector<ScreenBanner> out;
    for (const Strip& b : m.banners) out.push_back(b.banner);
    return out;
}

void SandboxScreen::advance(double dt) {
    auto& m = model();
    Handlers ending;
    AdOutcome outcome = AdOutcome::Completed;
    std::vector<std::function<void()>> refreshes;
    {
        std::lock_guard lock(m.m);
        for (Strip& b : m.banners) {
            if (b.handlers.refreshSeconds <= 0 || dt <= 0) continue;
            b.sinceRefresh += dt;
            if (b.sinceRefresh + 1e-9 < b.handlers.refreshSeconds) continue;
            // Restarting from zero drops any overshoot, so one call refreshes a strip at most
            // once: with a 10 s interval, a `dt` of 25 gives one refresh, not two.
            b.sinceRefresh = 0;
            if (b.handlers.refresh) refreshes.push_back(b.handlers.refresh);
        }
        if (m.ad && dt > 0) {
            m.ad->elapsed += dt;
            // A small epsilon so frame times summing to the duration end it on time.
            if (m.ad->elapsed + 1e-9 >= m.ad->duration) {
                // `headlessEnd` counts for rewarded videos only; an interstitial that runs out is
                // Completed whatever was passed to `present`.
                outcome = m.ad->kind == AdKind::RewardedVideo ? m.headlessEnd : AdOutcome::Completed;
                ending = takeDown(m);
            }
        }
    }
    // An ad presented from this handler starts at zero elapsed time, since this frame's `dt` has
    // already been applied.
    if (ending.ended) ending.ended(outcome);
    for (auto& refresh : refreshes) refresh();
    // Must run unlocked: it waits for answers on the worker thread, and one that calls into this
    // class would need the mutex.
    Sandbox::advance(dt);
}

bool SandboxScreen::closePressed() {
    auto& m = model();
    Handlers ending;
    AdOutcome outcome = AdOutcome::Completed;
    {
        std::lock_guard lock(m.m);
        if (!m.ad || !m.ad->closable()) return false;
        if (m.ad->kind == AdKind::RewardedVideo) outcome = AdOutcome::Skipped;  // closed before its end
        ending = takeDown(m);
    }
    if (ending.ended) ending.ended(outcome);
    return true;
}

bool SandboxScreen::clickPressed() {
    auto& m = model();
    std::function<void()> clicked;
    {
        std::lock_guard lock(m.m);
        if (!m.ad) return false;
        // Copied, not moved, because the ad stays up and can be tapped again.
        clicked = m.handlers.clicked;
    }
    if (clicked) clicked();
    return true;
}

bool SandboxScreen::bannerPressed(BannerEdge edge) {
    auto& m = model();
    std::function<void()> clicked;
    {
        std::lock_guard lock(m.m);
        // Strips may share an edge; the one added first gets the tap.
        auto it =
            std::find_if(m.banners.begin(), m.banners.end(), [&](const Strip& b) { return b.banner.edge == edge; });
        if (it == m.banners.end()) return false;
        clicked = it->handlers.clicked;
    }
    if (clicked) clicked();
    return true;
}

bool SandboxScreen::bannerClosePressed(BannerEdge edge) {
    auto& m = model();
    std::function<void()> closed;
    {
        std::lock_guard lock(m.m);
        auto it = std::find_if(m.banners.begin(), m.banners.end(),
                               [&](const Strip& b) { return b.banner.edge == edge && b.banner.closable; });
        if (it == m.banners.end()) return false;
        // Copied before the erase, which destroys the strip and invalidates `it`.
        closed = it->handlers.closed;
        m.banners.erase(it);
    }
    if (closed) closed();
    return true;
}

void SandboxScreen::reset() {
    auto& m = model();
    std::lock_guard lock(m.m);
    // Nothing is reported: the handlers are dropped uncalled.
    m.ad.reset();
    m.handlers = {};
    m.banners.clear();
}

bool SandboxScreen::present(AdKind kind, const std::string& network, const std::string& unitId, AdOutcome headlessEnd,
                            Handlers handlers, std::optional<AdCreative> creative) {
    // Read once per ad, so a later `setTiming` leaves an ad already showing unchanged.
    const auto t = Sandbox::timing();
    auto& m = model();
    std::lock_guard lock(m.m);
    // On refusal the new handlers are never called; the return value is the only signal.
    if (m.ad) return false;
    ScreenAd ad;
    ad.kind = kind;
    ad.network = network;
    ad.unitId = unitId;
    ad.creative = std::move(creative);
    if (kind == AdKind::RewardedVideo) {
        ad.duration = t.rewardedSeconds;
        // Closable from the first moment, but closing then yields Skipped.
        ad.closableAfter = 0;
    } else {
        ad.duration = t.interstitialSeconds;
        ad.closableAfter = t.interstitialClosableAfter;
    }
    m.ad = ad;
    m.headlessEnd = headlessEnd;
    m.handlers = std::move(handlers);
    return true;
}

void SandboxScreen::showBanner(const ScreenBanner& banner, BannerHandlers handlers) {
    auto& m = model();
    std::lock_guard lock(m.m);
    for (auto& b : m.banners)
        if (b.banner.network == banner.network && b.banner.unitId == banner.unitId) {
            // Replacing keeps the strip's place in the list, restarts its refresh count and drops
            // the old handlers uncalled.
            b = {banner, std::move(handlers), 0};
            return;
        }
    m.banners.push_back({banner, std::move(handlers), 0});
}

bool SandboxScreen::removeBanner(const std::string& network, const std::string& unitId) {
    auto& m = model();
    std::lock_guard lock(m.m);
    for (auto it = m.banners.begin(); it != m.banners.end(); ++it)
        if (it->banner.network == network && it->banner.unitId == unitId) {
            // `closed` is not called here; it reports only the player's own tap.
            m.banners.erase(it);
            return true;
        }
    return false;
}

}  // namespace Vessa::advertisement::sandbox
