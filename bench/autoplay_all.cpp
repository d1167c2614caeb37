// The autoplay bot over all 100 levels, headless at fixed 1/60 s frames on one core.
// Reports the game time played and its ratio to the wall time.
// Target: all 100 levels in under 30 s of wall time.
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include "content/Autoplay.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"

namespace {

void BM_AutoplayAllLevels(benchmark::State& state) {
    eng::Log::setStderrMinimum(eng::LogChannel::Error);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0, levels = 0;
    for (auto _ : state) {
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        eng::Engine::Settings settings;
        settings.seed = 12345;
        eng::Engine engine(settings);
        content::installScenes(engine);
        auto start = std::chrono::steady_clock::now();
        auto results = content::runAutoplayHeadless(engine, {}, false);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += engine.time();
        levels = static_cast<int>(results.size());
        won = 0;
        for (const auto& r : results) won += r.won;
    }
    state.counters["levels"] = levels;
    state.counters["won"] = won;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["game_per_wall"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
}
BENCHMARK(BM_AutoplayAllLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
