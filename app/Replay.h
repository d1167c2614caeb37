#pragma once
// Recording a run and playing one back. A recorded run writes its inputs to the file as they
// reach the game, frame by frame (a run that crashes keeps what led up to it); a replayed run
// drops the platform's input and feeds the game the recorded events at their frames. Both
// step fixed frames and put the service and ad layers' clocks on the game's frame time, so
// a replay, headless or in a window, ends where the recorded run ended.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include "app/Options.h"
#include "app/Recording.h"

namespace eng {
class Engine;
}

namespace app {

class RunRecorder {
public:
    /// Opens `path` for the recording of this run (header: `opt`'s seed and game options);
    /// nullptr, with the reason in `error`, when it cannot be written.
    [[nodiscard]] static std::shared_ptr<RunRecorder> start(eng::Engine& engine, const Options& opt,
                                                            const std::string& path, std::string* error);
    /// Writes the last line: the run lasted `frames` frames. False, with the reason in
    /// `error`, when any write failed (a full disk): the file is removed then.
    [[nodiscard]] bool finish(std::uint64_t frames, std::string* error = nullptr);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

private:
    RunRecorder() = default;
    struct State;
    std::unique_ptr<State> s_;
};

/// The options of a replay: the recording's seed, game options, screen and length, with
/// the command line's run options (data folder, headless, screenshot, a new recording).
/// `recordingDir` is where a relative `--ad-sandbox` file of the recording is found.
[[nodiscard]] ParseResult replayOptions(const Options& given, const Recording& recording,
                                        const std::string& recordingDir);

/// Feeds the recorded inputs to the engine at their frames in place of the platform's.
void installReplay(eng::Engine& engine, const Recording& recording);

/// The service layer's wall and level clocks and the ad units' clock count this run's frame
/// time (unscaled, so they run on under a paused game as real clocks do) from now on.
void useFrameClocks(eng::Engine& engine);

/// The game's options of `opt` in command-line form: the ones a replay takes from a recording.
[[nodiscard]] std::vector<std::string> gameOptions(const Options& opt);

}  // namespace app
