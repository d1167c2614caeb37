/*
 * Simulates an ad client that keeps its own stock of ads. The locked State maps unit ids to where
 * they stand, and asking about a unit through readyOrLoad is what starts its first load. When a
 * show ends, its handler reports the result and loads the unit again. Callbacks go out through
 * Sandbox::deliver; those for units reach the listeners, while banner callbacks come from the
 * options passed with the call. Delayed work carries the generation in which it was asked for and
 * does nothing if the number has changed by then.
 */
#include "ads/networks/UnitySdk.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxClient.h"
#include "ads/networks/SandboxScreen.h"

namespace Vessa::advertisement::sandbox {
namespace {

// A unit missing from the map has not been asked about yet. Loading and Showing both mean that no
// new load may start; Failed lets the next readiness question try again.
enum class Unit { Loading, Ready, Failed, Showing };

// The owner is held weakly, so being registered does not keep it alive.
struct Registered {
    std::weak_ptr<void> owner;
    UnityAdsListener listener;
};

struct State {
    bool initialized = false;
    bool testMode = false;
    std::string gameId;
    std::vector<Registered> listeners;
    std::map<std::string, Unit> units;
    UnityBannerPosition bannerPosition = UnityBannerPosition::BottomCenter;
    std::optional<std::string> bannerShown;  // unit id of the banner on screen
    // Kept from the last Show so that Hide, which takes no options, can find the hide callback.
    UnityBannerOptions bannerOptions;
    std::uint64_t generation = 0;  // answers of an earlier generation are dropped after a reset
};

SandboxClient<State>& client() {
    static SandboxClient<State> c;
    return c;
}

// Removes the listeners whose owner is gone, then returns copies. Callers run the copies after the
// lock is released, so a callback may call IsReady or AddListener; a listener added that way is
// first called for the next event.
std::vector<UnityAdsListener> liveListeners() {
    auto [lock, s] = client().locked();
    std::erase_if(s.listeners, [](const Registered& r) { return r.owner.expired(); });
    std::vector<UnityAdsListener> out;
    for (auto& r : s.listeners) out.push_back(r.listener);
    return out;
}

template <class F>
void toEveryListener(F f) {
    for (auto& l : liveListeners()) f(l);
}

std::uint64_t generationNow() {
    auto [lock, s] = client().locked();
    return s.generation;
}

// Used by delayed work to compare the number it captured with the present one.
bool sameGeneration(std::uint64_t g) {
    return generationNow() == g;
}

// Starts loading a unit (the caller holds no lock).
void startLoad(const std::string& id) {
    const auto answer = Sandbox::decideLoad(Sandbox::UNITY);
    const auto g = generationNow();
    Sandbox::deliver(answer.latency, [id, answer, g] {
        if (!sameGeneration(g)) return;
        {
            // The new state is written before the listeners are told, so IsReady asked from inside
            // OnUnityAdsReady already gives true.
            auto [lock, s] = client().locked();
            s.units[id] = answer.filled ? Unit::Ready : Unit::Failed;
        }
        if (answer.filled)
            toEveryListener([&](auto& l) {
                if (l.OnUnityAdsReady) l.OnUnityAdsReady(id);
            });
        else
            toEveryListener([&](auto& l) {
                if (l.OnUnityAdsFailedToLoad) l.OnUnityAdsFailedToLoad(id, answer.message);
            });
    });
}

// Makes the unit known and starts a load when it has none ready or coming.
bool readyOrLoad(const std::string& id) {
    bool load = false;
    {
        auto [lock, s] = client().locked();
        if (!s.initialized) return false;
        auto it = s.units.find(id);
        // An unknown or Failed unit becomes Loading and gets a load; Ready gives true; Loading and
        // Showing give false and start nothing. Asking three times in a row thus causes one load,
        // as the first call has already marked the unit.
        if (it == s.units.end() || it->second == Unit::Failed) {
            s.units[id] = Unit::Loading;
            load = true;
        } else if (it->second == Unit::Ready) {
            return true;
        }
    }
    // startLoad takes the lock itself, so it is called after the scope above has closed.
    if (load) startLoad(id);
    return false;
}

// Queues the result for the listeners. The generation comes from the caller, so a result belongs
// to the time of its show, not to the moment it is queued.
void finish(const std::string& id, UnityShowResult result, std::uint64_t g) {
    Sandbox::deliver(0, [id, result, g] {
        if (!sameGeneration(g)) return;
        toEveryListener([&](auto& l) {
            if (l.OnUnityAdsDidFinish) l.OnUnityAdsDidFinish(id, result);
        });
    });
}

}  // namespace

// Starts no load: units are loaded once they are asked for.
void UnityAds::Initialize(const std::string& gameId, bool testMode) {
    auto [lock, s] = client().locked();
    s.initialized = true;
    s.gameId = gameId;
    s.testMode = testMode;
}

void UnityAds::AddListener(std::weak_ptr<void> owner, UnityAdsListener listener) {
    auto [lock, s] = client().locked();
    s.listeners.push_back({std::move(owner), std::move(listener)});
}

bool UnityAds::IsReady(const std::string& placementId) {
    return readyOrLoad(placementId);
}

void UnityAds::Show(const std::string& placementId) {
    const auto g = generationNow();
    // Showing a unit that is not ready reports Failed, but also starts a load if none is on its
    // way, so a later show can work. If the sandbox decides on failure instead, the unit stays
    // Ready.
    if (!readyOrLoad(placementId) || Sandbox::decideShowFails(Sandbox::UNITY))
        return finish(placementId, UnityShowResult::Failed, g);
    {
        auto [lock, s] = client().locked();
        // Marked before the screen is asked, so that IsReady gives false and Load does nothing
        // while the ad is up.
        s.units[placementId] = Unit::Showing;
    }
    // Which kind the unit is, is the network's dashboard's business; the sandbox treats a
    // unit as rewarded when its id says so.
    const bool rewarded = placementId.find("reward") != std::string::npos ||
                          placementId.find("Reward") != std::string::npos ||
                          placementId.find("_rv") != std::string::npos;
    SandboxScreen::Handlers h;
    h.ended = [placementId, g](AdOutcome outcome) {
        finish(placementId, outcome == AdOutcome::Completed ? UnityShowResult::Finished : UnityShowResult::Skipped, g);
        {
            auto [lock, s] = client().locked();
            // Checked under the same lock as the write below, so that an ad ending late does not
            // put its unit into the map of a newer generation.
            if (s.generation != g) return;
            // Set before startLoad, so a readiness question arriving in between does not start a
            // second load.
            s.units[placementId] = Unit::Loading;
        }
        startLoad(placementId);  // the client keeps its units filled by itself
    };
    const auto end = rewarded ? Sandbox::decideRewardedEnd(Sandbox::UNITY) : AdOutcome::Completed;
    if (!SandboxScreen::present(rewarded ? AdKind::RewardedVideo : AdKind::Interstitial, Sandbox::UNITY, placementId,
                                end, std::move(h))) {
        auto [lock, s] = client().locked();
        // The screen did not take the ad, so it has not been used and goes back to Ready for
        // another try.
        s.units[placementId] = Unit::Ready;
        return finish(placementId, UnityShowResult::Failed, g);
    }
    Sandbox::deliver(0, [placementId, g] {
        if (!sameGeneration(g)) return;
        toEveryListener([&](auto& l) {
            if (l.OnUnityAdsDidStart) l.OnUnityAdsDidStart(placementId);
        });
    });
}

void UnityAds::Load(const std::string& placementId) {
    {
        auto [lock, s] = client().locked();
        if (!s.initialized) return;
        auto it = s.units.find(placementId);
        // A load or show in progress is left alone. A Ready unit goes back to Loading, so IsReady
        // gives false until the fresh answer arrives.
        if (it != s.units.end() && (it->second == Unit::Loading || it->second == Unit::Showing)) return;
        s.units[placementId] = Unit::Loading;
    }
    startLoad(placementId);
}

void UnityAds::Banner::SetPosition(UnityBannerPosition position) {
    auto [lock, s] = client().locked();
    s.bannerPosition = position;
}

// Answers through the callbacks in options, not the listeners. The unit is not marked Loading, and
// a failed answer leaves its state as it was, so a banner loaded earlier can still be shown.
void UnityAds::Banner::Load(const std::string& placementId, const UnityBannerLoadOptions& options) {
    const auto g = generationNow();
    if (!initialized()) {
        Sandbox::deliver(0, [options, g] {
            if (sameGeneration(g) && options.errorCallback) options.errorCallback("UnityAds not initialized");
        });
        return;
    }
    const auto answer = Sandbox::decideLoad(Sandbox::UNITY);
    Sandbox::deliver(answer.latency, [placementId, options, answer, g] {
        if (!sameGeneration(g)) return;
        if (answer.filled) {
            {
                auto [lock, s] = client().locked();
                s.units[placementId] = Unit::Ready;
            }
            if (options.loadCallback) options.loadCallback();
        } else if (options.errorCallback) {
            options.errorCallback(answer.message);
        }
    });
}

void UnityAds::Banner::Show(const std::string& placementId, const UnityBannerOptions& options) {
    const auto g = generationNow();
    UnityBannerPosition pos;
    {
        auto [lock, s] = client().locked();
        auto it = s.units.find(placementId);
        // A banner that is not Ready returns without a callback. A shown one keeps the state
        // Ready, so after Hide(false) it can be shown again without a load.
        if (it == s.units.end() || it->second != Unit::Ready) return;  // nothing loaded to show
        s.bannerShown = placementId;
        s.bannerOptions = options;
        // Read at show time, so a later SetPosition takes effect with the next Show.
        pos = s.bannerPosition;
    }
    SandboxScreen::showBanner(
        {Sandbox::UNITY, placementId, pos == UnityBannerPosition::TopCenter ? BannerEdge::Top : BannerEdge::Bottom});
    Sandbox::deliver(0, [options, g] {
        if (sameGeneration(g) && options.showCallback) options.showCallback();
    });
}

void UnityAds::Banner::Hide(bool destroy) {
    std::optional<std::string> shown;
    UnityBannerOptions options;
    const auto g = generationNow();
    {
        auto [lock, s] = client().locked();
        // Taking the id out and clearing it in one step makes a second Hide find nothing and
        // return without a second hide callback.
        shown = std::exchange(s.bannerShown, std::nullopt);
        options = s.bannerOptions;
        // With the unit forgotten, Banner::Show does nothing for it until a new load has filled.
        if (shown && destroy) s.units.erase(*shown);
    }
    if (!shown) return;
    SandboxScreen::removeBanner(Sandbox::UNITY, *shown);
    Sandbox::deliver(0, [options, g] {
        if (sameGeneration(g) && options.hideCallback) options.hideCallback();
    });
}

void UnityAds::setConsent(AdConsent consent) {
    Sandbox::setConsent(Sandbox::UNITY, consent);
}

bool UnityAds::initialized() {
    auto [lock, s] = client().locked();
    return s.initialized;
}

std::string UnityAds::gameId() {
    auto [lock, s] = client().locked();
    return s.gameId;
}

bool UnityAds::testMode() {
    auto [lock, s] = client().locked();
    return s.testMode;
}

// Counting also removes the listeners whose owner has expired.
int UnityAds::listenerCount() {
    return static_cast<int>(liveListeners().size());
}

void UnityAds::raiseError(const std::string& message) {
    const auto g = generationNow();
    Sandbox::deliver(0, [message, g] {
        if (!sameGeneration(g)) return;
        toEveryListener([&](auto& l) {
            if (l.OnUnityAdsDidError) l.OnUnityAdsDidError(message);
        });
    });
}

void UnityAds::reset() {
    client().reset();
}

}  // namespace Vessa::advertisement::sandbox
