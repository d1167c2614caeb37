#pragma once
// Sandbox behaviour shared by the stand-in ad network clients (TopOn, Admob, "Unity"):
// how requests fill, how long answers take, how shows fail and how a shown ad ends.
//
// Every decision is drawn from the sandbox's own seeded generator at the moment the
// client is called (on the caller's thread, normally the main thread), so a run is
// reproducible under a seed and never touches the engine's random stream. The answers
// are delivered later on the sandbox's worker thread, as a real network package does.
//
// Latencies count in game time by default: `advance(dt)` (called once per frame through
// `SandboxScreen::advance`) moves the sandbox clock on and waits until every answer that
// has come due is delivered, so a run with a fixed frame time is reproducible. With the
// wall clock instead, answers come when their time has passed, whatever the frames do,
// and a frame waits for none of them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vessa::advertisement::sandbox {

enum class AdKind { Banner, Interstitial, RewardedVideo };

/// How a full-screen ad ended. A rewarded video grants its reward only when Completed.
enum class AdOutcome { Completed, Skipped, Failed };

/// What the player said about personalised ads, as a network client is told it.
enum class AdConsent {
    Unset,  ///< not asked, or the question is off: treated as not personalised
    Personalised,
    NonPersonalised,
};
/// "unset", "personalised" or "non-personalised".
[[nodiscard]] const char* consentName(AdConsent consent);

/// What latencies are counted in.
enum class SandboxClock {
    Game,  ///< seconds of game time, moved on by `Sandbox::advance`
    Wall,  ///< seconds of wall-clock time
};

/// Behaviour of one sandbox network.
struct NetworkBehaviour {
    double fillRate = 0.9;    ///< probability in [0, 1] that a load request fills
    double latencyMin = 0.5;  ///< seconds of wall-clock time from a request to its answer
    double latencyMax = 1.5;  ///< seconds; a value is drawn uniformly in [min, max]
    std::string loadErrorCode = "3";
    std::string loadErrorMessage = "No fill";
    double showFailRate = 0.0;  ///< probability that a show fails before anything is on screen
    std::string showErrorCode = "5";
    std::string showErrorMessage = "Show failed";
    /// Probability that a rewarded video left to run to its end ends skipped (no reward).
    double rewardedSkipRate = 0.05;
    /// Probability that a shown interstitial's video fails to play (the ad stays up and
    /// closes as usual); the error is `showErrorCode` / `showErrorMessage`.
    double videoFailRate = 0.0;
    /// Seconds of game time after which a banner on screen loads a new ad by itself, filling
    /// as a load does; 0: never.
    double bannerRefreshSeconds = 0.0;
    /// Banners show a close button.
    bool bannerClosable = false;
    /// Probability that a request fills when it may not be personalised (consent declined or
    /// unset); none: `fillRate`.
    std::optional<double> fillRateNonPersonalised;
};

/// Durations of the sandbox's on-screen ads, in seconds of game time.
struct ScreenTiming {
    double interstitialSeconds = 5.0;        ///< an interstitial closes by itself after this
    double interstitialClosableAfter = 2.0;  ///< its close button appears after this
    double rewardedSeconds = 5.0;            ///< the rewarded countdown; the reward comes at its end
};

class Sandbox {
public:
    /// Network keys of the three sandboxes.
    static constexpr const char* TOPON = "TopOn";
    static constexpr const char* ADMOB = "Admob";
    static constexpr const char* UNITY = "Unity";
    /// File in the streaming-assets folder read on first use unless behaviour was set.
    static constexpr const char* SETTINGS_FILE = "adsandbox.json";

    /// Stops the worker (queued answers are dropped) and forgets behaviour, seed, the
    /// screen and the state of the three clients.
    static void reset();

    /// Reads the behaviour from `adsandbox.json`; false (defaults kept) when the file is
    /// missing or not valid.
    static bool loadSettings();
    /// Same from a JSON text (format of adsandbox.json). A text that is not valid changes
    /// nothing; `error`, when given, then says what is wrong with it.
    static bool loadSettingsText(const std::string& text, std::string* error = nullptr);
    static void setBehaviour(const std::string& network, const NetworkBehaviour& behaviour);
    [[nodiscard]] static NetworkBehaviour behaviour(const std::string& network);
    static void setTiming(const ScreenTiming& timing);
    [[nodiscard]] static ScreenTiming timing();
    /// Forces every latency to 0: answers are delivered at once on the worker (tests).
    static void setImmediate(bool immediate);
    static void setClock(SandboxClock clock);
    [[nodiscard]] static SandboxClock clock();
    /// Seeds the sandbox generator. Unseeded, it is seeded on first use from the engine's
    /// seed (or a fixed value without an engine).
    static void seed(std::uint64_t seed);

    struct LoadAnswer {
        bool filled = false;
        double latency = 0;  ///< seconds
        std::string code;
        std::string message;
    };
    /// Decides a request of `network`, which carries the network's consent in force.
    [[nodiscard]] static LoadAnswer decideLoad(const std::string& network);
    /// The consent a network client was given (by its own setter); Unset at first.
    static void setConsent(const std::string& network, AdConsent consent);
    [[nodiscard]] static AdConsent consent(const std::string& network);
    /// The consent each request of `network` carried, in order (since the last reset).
    [[nodiscard]] static std::vector<AdConsent> requestConsents(const std::string& network);
    /// The latency of an answer that needs no decision (start-up, show callbacks).
    [[nodiscard]] static double decideLatency(const std::string& network);
    /// True when a show fails at once.
    [[nodiscard]] static bool decideShowFails(const std::string& network);
    /// How a rewarded video that runs to its end ends: Completed or Skipped.
    [[nodiscard]] static AdOutcome decideRewardedEnd(const std::string& network);
    /// True when a shown interstitial's video fails to play.
    [[nodiscard]] static bool decideVideoFails(const std::string& network);

    /// Runs `callback` on the worker thread after `delaySeconds` (of the sandbox clock).
    static void deliver(double delaySeconds, std::function<void()> callback);
    /// Moves the game clock on by `dt` seconds and blocks until every answer due by then
    /// has been delivered. Does nothing under the wall clock.
    static void advance(double dt);
    /// Blocks until every answer due now has been delivered on the worker (under the wall
    /// clock: every queued answer, those with a latency too). Under the game clock answers
    /// are delivered only here and in `advance`, so nothing arrives between frames by chance.
    static void flush();
    /// True while answers are on the worker's queue or being delivered.
    [[nodiscard]] static bool busy();
    /// Answers waiting for the game clock.
    [[nodiscard]] static std::size_t waiting();
};

}  // namespace Vessa::advertisement::sandbox
