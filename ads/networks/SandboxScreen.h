#pragma once
// What the sandbox networks have on screen, for the app to draw as an overlay and to route
// taps to. One process-wide model: at most one full-screen ad (interstitial or rewarded
// video) plus any number of banner strips.
//
// The app calls `advance(dt)` once per frame with the frame time and `closePressed()` /
// `clickPressed()` when the player taps the overlay's close button or the ad itself, and
// `bannerPressed` / `bannerClosePressed` for a banner strip.
// Headless, nobody taps: a full-screen ad then ends by itself after its duration, with
// the outcome the sandbox decided when it was shown.
//   interstitial: close button after 2 s, closes by itself after 5 s;
//   rewarded video: a 5 s countdown, the reward at its end; closing early skips it.
// (Durations come from `Sandbox::timing()`.) Safe to call from any thread; the ending
// callbacks run on the calling thread, outside the model's lock.
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "ads/networks/Sandbox.h"

namespace Vessa::advertisement::sandbox {

enum class BannerEdge { Top, Bottom };

/// What a family that makes its own ads puts on the card instead of the sandbox's poster
/// (house ads: a promotion of the publisher's).
struct AdCreative {
    std::string title;    ///< shown under the picture
    std::string address;  ///< where a tap on the ad leads, shown small
    std::string picture;  ///< a picture of the game's own art, by name; empty: none
};

/// A full-screen ad on screen.
struct ScreenAd {
    AdKind kind = AdKind::Interstitial;
    std::string network;
    std::string unitId;
    double elapsed = 0;                  ///< seconds on screen (game time)
    double duration = 0;                 ///< seconds after which it ends by itself
    double closableAfter = 0;            ///< seconds after which the close button shows
    std::optional<AdCreative> creative;  ///< none: the sandbox's poster
    [[nodiscard]] bool closable() const { return elapsed >= closableAfter; }
    /// Rewarded video: seconds left until the reward (0 once earned); 0 for others.
    [[nodiscard]] double countdown() const {
        return kind == AdKind::RewardedVideo && elapsed < duration ? duration - elapsed : 0.0;
    }
};

/// A banner strip at the top or bottom edge of the screen.
struct ScreenBanner {
    std::string network;
    std::string unitId;
    BannerEdge edge = BannerEdge::Bottom;
    bool closable = false;  ///< it has a close button
};

/// What a banner's network does when the player taps it, closes it, or when it has been on
/// screen for `refreshSeconds` (of game time; 0: never) since it came or last refreshed.
struct BannerHandlers {
    std::function<void()> clicked;
    std::function<void()> closed;
    std::function<void()> refresh;
    double refreshSeconds = 0;
};

class SandboxScreen {
public:
    /// The full-screen ad on screen, if any.
    [[nodiscard]] static std::optional<ScreenAd> current();
    [[nodiscard]] static bool fullScreenShowing();
    [[nodiscard]] static std::vector<ScreenBanner> banners();

    /// Advances the ad on screen by `dt` seconds of game time and ends it when its time is
    /// up; then moves the sandbox clock on (`Sandbox::advance`), so the networks' answers
    /// due by now are delivered. The app calls this once per frame, after the frame.
    static void advance(double dt);
    /// The player tapped close. Interstitial: closes once closable. Rewarded video: before
    /// the countdown ends it is skipped (no reward). False when nothing was closed.
    static bool closePressed();
    /// The player tapped the ad: the network reports a click. False when nothing is shown.
    static bool clickPressed();
    /// The player tapped the banner at that edge: its network reports a click. False when
    /// none is shown there.
    static bool bannerPressed(BannerEdge edge);
    /// The player tapped the close button of the banner at that edge: it goes off screen and
    /// its network reports the close. False when no closable banner is shown there.
    static bool bannerClosePressed(BannerEdge edge);
    static void reset();

    // For the sandbox clients.
    struct Handlers {
        std::function<void(AdOutcome)> ended;  ///< Completed, or Skipped (closed early / not rewarded)
        std::function<void()> clicked;
    };
    /// Puts a full-screen ad on screen; false when one is already showing. `headlessEnd` is
    /// the outcome when the ad runs to its end.
    static bool present(AdKind kind, const std::string& network, const std::string& unitId, AdOutcome headlessEnd,
                        Handlers handlers, std::optional<AdCreative> creative = std::nullopt);
    /// Puts a banner strip on screen (replacing one of the same network and unit).
    static void showBanner(const ScreenBanner& banner, BannerHandlers handlers = {});
    /// Takes a banner strip off screen; false when it was not shown.
    static bool removeBanner(const std::string& network, const std::string& unitId);
};

}  // namespace Vessa::advertisement::sandbox
