#pragma once
// A recorded run as a small text file a person can read and edit: the seed, the game's
// options, the screen and frame rate, then one line per input with the frame it reaches
// the game in. A line per event:
//
//   # a comment; blank lines are skipped
//   timberline-recording 1
//   seed 7
//   option --level 3            (one line per option of the game, with its value)
//   screen 540 960              (pixels; positions below are in these, origin bottom-left)
//   frames-per-second 60        (each frame is 1/N s of game time)
//   120 down 270 480            (frame, then down/up/move x y, key/key-up NAME, focus-lost)
//   +2 up 270 480               (+N: N frames after the line above)
//   end 900                     (the run's last frame; none when the run never ended)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "engine/core/Input.h"

namespace app {

struct Recording {
    static constexpr int kVersion = 1;
    std::uint64_t seed = 0;
    std::vector<std::string> options;  ///< the game's options, flags and values in order
    int screenWidth = 540;             ///< pixels
    int screenHeight = 960;
    int framesPerSecond = 60;
    struct Input {
        std::uint64_t frame = 0;  ///< the engine's frame count of the frame that applies it (from 1)
        eng::InputEvent event;
    };
    std::vector<Input> inputs;         ///< in frame order
    std::optional<std::uint64_t> end;  ///< frames the run lasted
};

/// The lines down to the first input.
[[nodiscard]] std::string recordingHeader(const Recording& r);
/// One input's line ("120 down 270 480"), without the newline.
[[nodiscard]] std::string recordingLine(const Recording::Input& input);
/// Reads a recording; none, with "line N: what is wrong" in `error`, when it is not one.
[[nodiscard]] std::optional<Recording> parseRecording(const std::string& text, std::string* error);

/// The key's name in recordings ("Escape", "P"); a name's key, none when unknown.
[[nodiscard]] std::string keyName(eng::Key k);
[[nodiscard]] std::optional<eng::Key> keyNamed(const std::string& name);

}  // namespace app
