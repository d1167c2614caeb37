// Particle emitters simulated from game time (headless): bursts, rates, lifetimes, the
// emitter's own lifetime, and no draw on the game's seeded random source.
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
#include "engine/render/Particles.h"

namespace {

// Steps a headless engine frame by frame and checks how many particles an emitter holds, where
// they are and how they fade. A test adds its emitter with emitter(), sets the fields it needs,
// and only then lets time pass through run() or engine.frame(). The scene member refers into
// engine, so engine must stay declared before it.
struct ParticlesTest : ::testing::Test {
    eng::Engine engine;
    eng::Scene& scene = engine.scenes().createEmptyScene("fx");
    eng::ParticleEmitter& emitter(eng::Vec3 at = {}) {
        auto& o = scene.createObject("Effect");
        o.transform().setPosition(at);
        return o.addComponent<eng::ParticleEmitter>();
    }
    void run(double seconds) {
        // The added 0.5 rounds to the nearest whole frame: 0.4 s gives 24.5, cut to 24 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) engine.frame(1.0f / 60);
    }
};

TEST_F(ParticlesTest, ABurstLivesItsLifetimeAndIsGone) {
    auto& e = emitter({1, 2, 3});
    e.burstCount = 25;
    e.lifetime = {0.5f, 0.5f};
    e.gravity = {};
    e.speed = {0, 0};
    engine.frame(1.0f / 60);
    ASSERT_EQ(e.particles().size(), 25u);
    for (const auto& p : e.particles()) EXPECT_NEAR(distance(p.position, {1, 2, 3}), 0.0f, 1e-4f);
    run(0.4);
    EXPECT_EQ(e.particles().size(), 25u);
    run(0.2);
    EXPECT_TRUE(e.particles().empty());
}

TEST_F(ParticlesTest, AContinuousRateEmitsThatManyASecondForItsDuration) {
    auto& e = emitter();
    e.burstCount = 0;
    e.rate = 60;
    e.duration = 1;
    e.lifetime = {10, 10};
    run(2);
    // Emission ends after 1 s, and particles live 10 s, so the second half of the run neither adds
    // nor removes any.
    EXPECT_NEAR(double(e.particles().size()), 60.0, 2.0);
}

TEST_F(ParticlesTest, ParticlesFallAndFadeOut) {
    auto& e = emitter();
    e.burstCount = 1;
    e.speed = {0, 0};
    e.gravity = {0, -10, 0};
    e.lifetime = {1, 1};
    e.fadeStart = 0.5f;
    engine.frame(1.0f / 60);
    const eng::Particle p0 = e.particles().front();
    EXPECT_FLOAT_EQ(e.colorOf(p0).a, 1.0f);
    run(0.75);
    const eng::Particle& p = e.particles().front();
    // At about 0.75 s the fall is 0.5 * 10 * 0.75², roughly 2.8, and the fade from 0.5 to 1 is
    // half done.
    EXPECT_LT(p.position.y, -2.0f);
    EXPECT_NEAR(e.colorOf(p).a, 0.5f, 0.05f);
}

TEST_F(ParticlesTest, DestroyAfterRemovesTheObject) {
    auto& e = emitter();
    e.destroyAfter = 0.5f;
    eng::ObjectRef obj = e.gameObject().ref();
    run(0.4);
    EXPECT_TRUE(obj);
    run(0.2);
    EXPECT_FALSE(obj);
}

TEST_F(ParticlesTest, EffectsLeaveTheGamesRandomSourceAlone) {
    // A second source with the same seed foretells the engine's first value; one draw by the
    // emitter would shift it.
    eng::Random untouched(engine.settings().seed);
    const float expected = untouched.range(0.0f, 1.0f);
    auto& e = emitter();
    e.burstCount = 100;
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(engine.random().range(0.0f, 1.0f), expected);
}

}  // namespace
