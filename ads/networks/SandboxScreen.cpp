#include "ads/networks/SandboxScreen.h"

#include <mutex>
#include <utility>

namespace Vessa::advertisement::sandbox {
namespace {

struct Model {
    std::mutex m;
    std::optional<ScreenAd> ad;
    AdOutcome headlessEnd = AdOutcome::Completed;
    SandboxScreen::Handlers handlers;
    std::vector<ScreenBanner> banners;
};

Model& model() {
    static Model m;
    return m;
}

// Takes the ad off screen; the caller raises the ending outside the lock.
SandboxScreen::Handlers takeDown(Model& m) {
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
    return m.banners;
}

void SandboxScreen::advance(double dt) {
    auto& m = model();
    Handlers ending;
    AdOutcome outcome = AdOutcome::Completed;
    {
        std::lock_guard lock(m.m);
        if (m.ad && dt > 0) {
            m.ad->elapsed += dt;
            // A small epsilon so frame times summing to the duration end it on time.
            if (m.ad->elapsed + 1e-9 >= m.ad->duration) {
                outcome = m.ad->kind == AdKind::RewardedVideo ? m.headlessEnd : AdOutcome::Completed;
                ending = takeDown(m);
            }
        }
    }
    if (ending.ended) ending.ended(outcome);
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
        clicked = m.handlers.clicked;
    }
    if (clicked) clicked();
    return true;
}

void SandboxScreen::reset() {
    auto& m = model();
    std::lock_guard lock(m.m);
    m.ad.reset();
    m.handlers = {};
    m.banners.clear();
}

bool SandboxScreen::present(AdKind kind, const std::string& network, const std::string& unitId, AdOutcome headlessEnd,
                            Handlers handlers) {
    const auto t = Sandbox::timing();
    auto& m = model();
    std::lock_guard lock(m.m);
    if (m.ad) return false;
    ScreenAd ad;
    ad.kind = kind;
    ad.network = network;
    ad.unitId = unitId;
    if (kind == AdKind::RewardedVideo) {
        ad.duration = t.rewardedSeconds;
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

void SandboxScreen::showBanner(const ScreenBanner& banner) {
    auto& m = model();
    std::lock_guard lock(m.m);
    for (auto& b : m.banners)
        if (b.network == banner.network && b.unitId == banner.unitId) {
            b = banner;
            return;
        }
    m.banners.push_back(banner);
}

bool SandboxScreen::removeBanner(const std::string& network, const std::string& unitId) {
    auto& m = model();
    std::lock_guard lock(m.m);
    for (auto it = m.banners.begin(); it != m.banners.end(); ++it)
        if (it->network == network && it->unitId == unitId) {
            m.banners.erase(it);
            return true;
        }
    return false;
}

}  // namespace Vessa::advertisement::sandbox
