#pragma once
// `timberline --autoplay`: the bot plays the levels of --levels A-B. Headless it runs at
// fixed 1/60 s frames as fast as the CPU allows; with a window it plays at real speed, as
// a demo. One line per level goes to stdout; --report FILE gets the JSON report.
#include "app/Options.h"

namespace eng {
class Engine;
}

namespace app {

/// Plays and reports; the exit code: 0 when every level was won, 1 otherwise.
[[nodiscard]] int runAutoplay(eng::Engine& engine, const Options& options);

}  // namespace app
