// One headless frame with 1,000 objects of 3 trivial components each.
// Target: under 0.1 ms per frame in release.
#include <benchmark/benchmark.h>
#include "engine/core/Engine.h"

namespace {

struct Trivial : eng::ComponentOf<Trivial> {
    int ticks = 0;
    void Update() override { ++ticks; }
};

void BM_HeadlessFrame1000Objects(benchmark::State& state) {
    eng::Engine engine;
    eng::Scene& scene = engine.scenes().createEmptyScene("bench", 0);
    for (int i = 0; i < 1000; ++i) {
        eng::GameObject& o = scene.createObject("o" + std::to_string(i));
        for (int k = 0; k < 3; ++k) o.addComponent<Trivial>();
    }
    engine.frame(1.0f / 60.0f);  // Start
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    state.counters["objects"] = 1000;
}
BENCHMARK(BM_HeadlessFrame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
