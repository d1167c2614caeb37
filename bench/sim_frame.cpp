// The simulation frame, headless at fixed 1/60 s frames on one core: everything a frame does
// but drawing (input, physics, the game's components, sequences, the end of the frame).
//   BM_SimFrameShippedLevels: every frame of the bot playing all 100 levels. Target (kept):
//     p99 under 0.19 ms.
//   BM_SimFrameBossDefeat: the heaviest moment of the game: the last boss (level 100) made to
//     take 20 hits, so 20 axes stick in it, then the frames of its defeat (the pieces and the
//     axes in them flung apart, the hit and win effects' particles). Target: p99 under 1 ms.
// Both count the preference store's reads per frame (target 0: the frame loop keeps what it
// shows and reads the store only when it changes).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "content/Autoplay.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "game/BossScript.h"
#include "screens/ButtonCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kStuckAxes = 20;
constexpr int kDefeatFrames = 150;  // the pieces' flight and the win effect

struct Frames {
    std::vector<double> ms;
    std::uint64_t storeReads = 0;
    void report(benchmark::State& state) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms.empty() ? 0 : ms[std::size_t(std::ceil(q * double(ms.size()))) - 1]; };
        state.counters["frames"] = double(ms.size());
        state.counters["median_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["store_reads_per_frame"] = ms.empty() ? 0 : double(storeReads) / double(ms.size());
    }
};

std::unique_ptr<eng::Engine> freshEngine() {
    eng::Log::setStderrMinimum(eng::LogChannel::Error);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine::Settings settings;
    settings.seed = 12345;
    auto engine = std::make_unique<eng::Engine>(settings);
    content::installScenes(*engine);
    return engine;
}

/// One frame of the bot's play, timed; its store reads counted.
void timedFrame(eng::Engine& engine, content::AutoplayBot& bot, Frames& out) {
    bot.beforeFrame(kDt);
    const std::uint64_t reads = eng::Preferences::reads();
    const auto t0 = Clock::now();
    engine.frame(kDt);
    out.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    out.storeReads += eng::Preferences::reads() - reads;
}

void BM_SimFrameShippedLevels(benchmark::State& state) {
    Frames frames;
    for (auto _ : state) {
        auto engine = freshEngine();
        content::AutoplayBot bot(*engine, {});
        bot.begin();
        while (!bot.done()) timedFrame(*engine, bot, frames);
    }
    frames.report(state);
}
BENCHMARK(BM_SimFrameShippedLevels)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SimFrameBossDefeat(benchmark::State& state) {
    Frames frames;
    for (auto _ : state) {
        auto engine = freshEngine();
        content::AutoplayOptions options;
        options.from = options.to = 100;
        content::AutoplayBot bot(*engine, options);
        bot.begin();
        BossScript* boss = nullptr;
        for (int i = 0; i < 600 && !boss; ++i) {
            bot.beforeFrame(kDt);
            engine->frame(kDt);
            eng::GameObject* root = engine->scene()->findWithTag("BossParent");
            eng::GameObject* canvas = engine->scene()->findWithTag("ButtonCanvas");
            if (!root || !canvas || !canvas->getComponent<ButtonCanvas>()->m_ifGameElapse) continue;  // not started
            boss = root->getComponent<BossScript>();
            boss->health = boss->damage * kStuckAxes;                     // it takes 20 axes
            canvas->getComponent<ButtonCanvas>()->axes = 2 * kStuckAxes;  // misses too
        }
        if (!boss) {
            state.SkipWithError("no boss in level 100");
            return;
        }
        // Throws until the boss falls, then the frames of its fall: the frame of the last
        // hit (the shatter) and those after it are kept.
        Frames fight;
        std::size_t defeatedAt = 0;
        bool defeated = false;
        for (int i = 0; i < 60 * 60 && (!defeated || fight.ms.size() < defeatedAt + kDefeatFrames); ++i) {
            const std::uint64_t reads = fight.storeReads;
            timedFrame(*engine, bot, fight);
            if (!defeated && !engine->scene()->anyWithTag("BossParent")) {
                defeated = true;
                defeatedAt = fight.ms.size() - 1;
                frames.storeReads += fight.storeReads - reads;
            } else if (defeated) {
                frames.storeReads += fight.storeReads - reads;
            }
        }
        if (!defeated) {
            state.SkipWithError("the boss was not defeated");
            return;
        }
        frames.ms.insert(frames.ms.end(), fight.ms.begin() + std::ptrdiff_t(defeatedAt), fight.ms.end());
    }
    frames.report(state);
}
BENCHMARK(BM_SimFrameBossDefeat)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
