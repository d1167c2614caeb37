#pragma once
// The autoplay bot: plays levels through taps alone, as a player would. Each frame it looks
// at the scene (the pieces tagged "Target", "Boss", "Danger", "Wood" and "Wall", their
// movers and slides), predicts where everything will be when an axe thrown now reaches
// it, and taps when the first thing the axe would meet is a target or the boss with room
// to spare, and no danger, wood or wall stands in the way.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace content {

struct AutoplayLevelResult {
    int level = 0;
    bool won = false;
    int axes = 0;        ///< axes thrown
    double seconds = 0;  ///< the round's time (the canvas timer) when it ended
    int score = 0;       ///< stored "Score" after the level
};

struct AutoplayOptions {
    int from = 1, to = 0;  ///< to 0: the last level of the list of levels
    /// Game seconds a level may take before the bot gives up on it.
    double levelTimeout = 90;
    /// Game seconds the bot waits after a throw before the next (a demo lets the player see).
    double pause = 0;
    /// The game moves between levels itself (the menu opens the first level not won, a won
    /// level moves on) and the bot only taps, so that its inputs alone replay the run. It
    /// stops at the first lost level or a scene beyond the range.
    bool followGame = false;
};

class AutoplayBot {
public:
    AutoplayBot(eng::Engine& engine, AutoplayOptions options);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    /// Loads the first level. Call once before the first frame.
    void begin();
    /// Looks at the scene and injects this frame's tap, if any. Call before every frame.
    void beforeFrame(float dt);
    /// Ends the run; a level under way counts as lost.
    void stop();
    /// Ends the run early (a closed window, a signal): a level under way is left out of the
    /// results, not counted as lost.
    void interrupt();
    /// The level the bot was at (playing it, or in its win sequence) when the run was
    /// interrupted; none when it was not.
    [[nodiscard]] std::optional<int> interruptedLevel() const;
    /// Every level in the range has ended (won, lost or timed out).
    [[nodiscard]] bool done() const;
    [[nodiscard]] const std::vector<AutoplayLevelResult>& results() const;
    /// Called with each level's result as it ends.
    void onLevelEnd(std::function<void(const AutoplayLevelResult&)> fn);

private:
    struct State;
    std::unique_ptr<State> s_;
};

/// Plays the range headless at fixed 1/60 s frames, as fast as the CPU allows. Prints one
/// line per level when `progress` is set. A quit asked for meanwhile (a signal) interrupts
/// the run; `interrupted` then gets the level that was under way, if any.
[[nodiscard]] std::vector<AutoplayLevelResult> runAutoplayHeadless(eng::Engine& engine, const AutoplayOptions& options,
                                                                   bool progress = true,
                                                                   std::optional<int>* interrupted = nullptr);

/// {"levels": [{"level": 1, "won": true, "axes": 3, "seconds": 4.2, "score": 10}, ...]}
[[nodiscard]] std::string autoplayReportJson(const std::vector<AutoplayLevelResult>& results);
/// Writes the report; false (and an error line) when the file cannot be written.
bool writeAutoplayReport(const std::string& path, const std::vector<AutoplayLevelResult>& results);
/// "level 7: won, 4 axes, 6.3 s, score 70"
[[nodiscard]] std::string autoplayProgressLine(const AutoplayLevelResult& r);

}  // namespace content
