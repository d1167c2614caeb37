#include "app/QuitSignals.h"
#include <csignal>
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void noteQuitSignal(int signal) {
    if (g_signal) {  // a second one: a run that does not end by itself ends now
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signal = signal;
}

}  // namespace

void endRunOnQuitSignals(eng::Engine& engine) {
    for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, noteQuitSignal);
    engine.addPostFrameHook([logged = false](eng::Engine& e) mutable {
        if (!g_signal) return;
        if (!logged) eng::Log::info("Signal " + std::to_string(g_signal) + ": ending the run");
        logged = true;
        e.requestQuit();
    });
}

int quitSignal() {
    return g_signal;
}

}  // namespace app
