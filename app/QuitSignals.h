#pragma once
// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl-C, a closed terminal, the system shutting down)
// end the run through the frame loop, as a closed window does, instead of at once: what the
// run holds (a win still in its sequence) is stored before the process exits.
namespace eng {
class Engine;
}

namespace app {

/// Installs the handlers and a frame hook that asks `engine` to quit once one has come.
void endRunOnQuitSignals(eng::Engine& engine);
/// The signal that ended the run; 0 for none.
[[nodiscard]] int quitSignal();

}  // namespace app
