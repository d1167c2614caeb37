// What an idle screen costs: the game's own window loop (SDL's offscreen driver, the software
// renderer) showing a screen nobody touches, in real time for three seconds, paced as the
// game paces itself. Reports the process's CPU time (every thread: the renderer's too) over
// the wall time, in cores. Run it on 2 cores (taskset -c 0,1).
// Target: the idle level selection under 0.3 core.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

void BM_IdleScreen(benchmark::State& state, const std::string& sceneName) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Log::setStderrMinimum(eng::LogChannel::Error);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    double cores = 0;
    for (auto _ : state) {
        eng::Engine engine;
        content::installScenes(engine);
        eng::installTapRouting(engine);
        app::WindowLoopOptions o;
        o.offscreen = true;
        o.audio = false;
        auto loop = app::WindowLoop::open(engine, o);
        if (!loop) {
            state.SkipWithError("no GL ES 3 context");
            return;
        }
        engine.scenes().loadScene(sceneName);
        // Paced as the native loop paces a display without vsync: one frame each 1/60 s.
        auto frames = [&](int n) {
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i) {
                (void)loop->runFrame();
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
        };
        frames(60);  // the screen built and shown, caches warm
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = cpuSeconds();
        frames(180);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cores = (cpuSeconds() - cpu0) / wall;
    }
    state.counters["cores"] = cores;
}
BENCHMARK_CAPTURE(BM_IdleScreen, LevelSelection, std::string("LevelSelection"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
