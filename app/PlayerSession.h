#pragma once
// `timberline --headless --player PROFILE`: one session of a simulated person (the
// difficulty tool's novice, casual or expert player, who knows only what the screen shows)
// playing the game as it is: from the main menu on, the level the game resumes at, its
// lose panel (a revive by the video when offered, else a retry) and its level-end ads. The
// session ends after `--session-levels N` level ends, when the player leaves after a loss
// (`--quit-after-loss P`), or when every level is won. Each run is one run of the game in
// its data folder, so a series of sessions leaves the analytics of one player.
#include "app/Options.h"

namespace eng {
class Engine;
}

namespace app {

/// Plays the session headless at fixed 1/60 s frames and prints one line on stdout:
/// "player casual: 6 level ends, 4 won, 2 lost, 1 revived; session over" (or "; left
/// after a loss at level 7", "; every level won"). Exit code 0.
[[nodiscard]] int runPlayerSession(eng::Engine& engine, const Options& options);

}  // namespace app
