// One fixed physics step of a shatter: 300 small dynamic boxes flung apart over a floor, as
// an axe hit does to a target's pieces (up and back forces, an explosion, a spin).
// Counters, per step: step_us (the whole PhysicsWorld::fixedStep), bullet_us (inside
// Bullet's stepSimulation), layer_us (our sync, pair tests and event dispatch) and layer_pct
// (layer_us against bullet_us). Target: layer_pct under 25 with solid pieces.
// With trigger pieces (as the levels have them) trigger_test_us is the narrowphase of trigger
// pairs, which Bullet would run inside its step and the world runs after it; own_pct leaves
// it out. Measured (release, shared 15-core machine, 3 runs): solid 1.20-1.57 ms Bullet,
// layer 50-70 us (4.1-4.5 %); trigger 348-439 us Bullet, layer 80-116 us (23-26 %), of
// which 45-67 us trigger tests, own 9-10 %; under 0.3 allocations a step.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

// C++ allocations (ours and the standard library's; Bullet allocates through malloc), so
// the benchmark shows the steps themselves allocate nothing once running.
static std::atomic<std::uint64_t> g_allocations{0};
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kPieces = 300;
constexpr int kStepsPerShatter = 120;  // two seconds: the flight and the landing

/// Stands in for the game's components: every piece and the floor hear their events.
struct Listener : eng::ComponentOf<Listener> {
    int heard = 0;
    void OnTriggerEnter(eng::GameObject&) override { ++heard; }
    void OnCollisionEnter(eng::GameObject&) override { ++heard; }
};

struct Shatter {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::PhysicsWorld* world = nullptr;

    explicit Shatter(bool triggerPieces) {
        eng::installPhysics(engine);
        scene = &engine.scenes().createEmptyScene("bench", 0);
        world = eng::PhysicsWorld::of(*scene);
        eng::GameObject& floor = scene->createObject("floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<eng::BoxCollider>().setSize({60, 1, 60});
        floor.addComponent<Listener>();
        eng::GameObject& group = scene->createObject("group");
        group.transform().setPosition({0, 2, 5});
        std::vector<eng::Rigidbody*> bodies;
        for (int i = 0; i < kPieces; ++i) {
            eng::GameObject& piece = scene->createObject("piece" + std::to_string(i), &group);
            piece.transform().setLocalPosition(
                {(i % 10) * 0.25f - 1.125f, ((i / 10) % 10) * 0.25f - 1.125f, (i / 100) * 0.25f - 0.25f});
            auto& col = piece.addComponent<eng::BoxCollider>();
            col.setSize({0.2f, 0.2f, 0.2f});
            col.setTrigger(triggerPieces);
            auto& rb = piece.addComponent<eng::Rigidbody>();
            rb.setUseGravity(false);
            rb.setConstraints(eng::RigidbodyConstraints::FreezeAll);
            piece.addComponent<Listener>();
            bodies.push_back(&rb);
        }
        world->fixedStep(*scene, kDt);  // bodies made, held in place
        eng::Random& random = engine.random();
        const eng::Vec3 centre = group.transform().position();
        for (eng::Rigidbody* rb : bodies) {
            rb->setUseGravity(true);
            rb->setConstraints(eng::RigidbodyConstraints::None);
            rb->addForce({0, random.range(400.0f, 500.0f), -random.range(200.0f, 300.0f)});
            rb->addExplosionForce(random.range(200.0f, 250.0f), centre, 50);
            rb->addTorque({0, random.range(30.0f, 70.0f), 0});
        }
        world->resetStats();
    }
};

void runShatters(benchmark::State& state, bool triggerPieces) {
    double bullet = 0, total = 0, triggerTests = 0;
    std::uint64_t steps = 0, events = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shatter = std::make_unique<Shatter>(triggerPieces);
        shatter->world->fixedStep(*shatter->scene, kDt);  // the forces' step: buffers grow here
        state.ResumeTiming();
        const std::uint64_t allocationsBefore = g_allocations;
        for (int i = 1; i < kStepsPerShatter; ++i) shatter->world->fixedStep(*shatter->scene, kDt);
        allocations += g_allocations - allocationsBefore;
        state.PauseTiming();
        const auto& s = shatter->world->stats();
        bullet += s.simulationSeconds;
        total += s.totalSeconds;
        triggerTests += s.triggerTestSeconds;
        steps += s.steps;
        events += s.events;
        shatter.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(steps);
    state.counters["step_us"] = total / n * 1e6;
    state.counters["bullet_us"] = bullet / n * 1e6;
    state.counters["layer_us"] = (total - bullet) / n * 1e6;
    state.counters["layer_pct"] = (total - bullet) / bullet * 100;
    // Trigger pairs' narrowphase moved out of Bullet's step; the rest is our own cost.
    state.counters["trigger_test_us"] = triggerTests / n * 1e6;
    state.counters["own_pct"] = (total - bullet - triggerTests) / (bullet + triggerTests) * 100;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * (kStepsPerShatter - 1));
    state.counters["events_per_step"] = static_cast<double>(events) / n;
}

void BM_ShatterSolidPieces(benchmark::State& state) {
    runShatters(state, false);
}
void BM_ShatterTriggerPieces(benchmark::State& state) {
    runShatters(state, true);
}

BENCHMARK(BM_ShatterSolidPieces)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShatterTriggerPieces)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
