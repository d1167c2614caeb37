// A level rendered at 540 x 960 with the software renderer (SDL's offscreen driver over
// EGL, Mesa llvmpipe): the median time of one frame (engine frame, draw, GPU finish), and
// the time from nothing to the first finished frame (window, GL, scene, art, draw). Run it
// on 2 cores (taskset -c 0,1). Arguments: the level (100 is the busiest: the last boss and
// its guards) and the multisampling (-1: the renderer's own choice by cost, off here).
// Targets: a frame of the busy level under 8.3 ms (120 frames per second).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UILayout.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::Renderer> renderer;

    bool open(int msaa = eng::RenderSettings::kAutoSamples, const std::string& level = "1") {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        engine = std::make_unique<eng::Engine>();
        content::installScenes(*engine);
        eng::installTapRouting(*engine);
        eng::WindowOptions o;
        o.offscreen = true;
        o.vsync = false;
        window = eng::Window::open(o);
        if (!window) return false;
        eng::RenderSettings rs;
        rs.msaaSamples = msaa;
        renderer = eng::Renderer::create(rs);
        if (!renderer) return false;
        engine->setScreenSize(window->drawableWidth(), window->drawableHeight());
        engine->scenes().loadScene(level);
        return true;
    }
    void frame() {
        engine->frame(1.0f / 60.0f);
        renderer->invalidate();  // every frame drawn, even one that shows what the last did
        renderer->render(engine->scene(), window->drawableWidth(), window->drawableHeight());
        renderer->finish();
    }
    ~Rig() {
        renderer.reset();
        window.reset();
        engine.reset();
    }
};

void BM_RenderLevelFrame(benchmark::State& state) {
    Rig rig;
    if (!rig.open(int(state.range(1)), std::to_string(state.range(0)))) {
        state.SkipWithError("no GL ES 3 context");
        return;
    }
    for (int i = 0; i < 30; ++i) rig.frame();  // scene built, caches warm
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rig.frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["draw_calls"] = rig.renderer->stats().drawCalls;
    state.counters["samples"] = rig.renderer->samples();
}
BENCHMARK(BM_RenderLevelFrame)
    ->Args({100, eng::RenderSettings::kAutoSamples})
    ->Args({100, 4})
    ->Args({100, 2})
    ->Args({1, eng::RenderSettings::kAutoSamples})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        Rig rig;
        if (!rig.open()) {
            state.SkipWithError("no GL ES 3 context");
            return;
        }
        rig.frame();  // applies the load: the level is built
        rig.frame();  // the first frame that shows it
        state.counters["first_frame_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
