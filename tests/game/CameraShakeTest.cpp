// The camera shaker: a one-shot shake moves the camera smoothly and ends by itself.
#include <gtest/gtest.h>
#include "Fixture.h"
#include "engine/anim/CameraShaker.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"

using namespace fixture;

namespace {

// Uses a bare scene with one camera instead of the level fixture, so no gameplay can start a shake
// of its own. Both pointers refer to objects held by the engine's scene and are valid only while
// that scene exists.
struct CameraShakeTest : ::testing::Test {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::Camera* cam = nullptr;
    void SetUp() override {
        engine.scenes().setSceneList({"A"});
        scene = &engine.scenes().createEmptyScene("A");
        cam = &scene->createObject("Camera").addComponent<eng::Camera>();
        engine.run(1, kDt);
    }
};

TEST_F(CameraShakeTest, TheSceneSharesOneShakerOnTheMainCamera) {
    // The camera starts without a shaker. The first call adds one to the main camera's object and
    // later calls find it, so the component count stays at 1.
    eng::CameraShaker* a = eng::CameraShaker::instance(scene);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(&a->gameObject(), &cam->gameObject());
    EXPECT_EQ(eng::CameraShaker::instance(scene), a);
    EXPECT_EQ(cam->gameObject().getComponents<eng::CameraShaker>().size(), 1u);
}

TEST_F(CameraShakeTest, OneShotShakeIsSmoothFadesAndEnds) {
    eng::CameraShaker& shaker = *eng::CameraShaker::instance(scene);
    engine.run(1, kDt);
    shaker.shakeOnce(3, 7, 0, 0.8f);
    float peak = 0, largestStep = 0;
    eng::Vec3 previous = cam->shakeRotation;
    std::vector<float> sizes;
    // 0.8 s is 48 frames. Stopping after 47 leaves the shake running for the check that follows,
    // and the two frames run later carry it past its end.
    for (int i = 0; i < framesFor(0.8) - 1; ++i) {
        engine.run(1, kDt);
        const eng::Vec3 r = cam->shakeRotation;
        peak = std::max(peak, r.length());
        // The first frame is left out: with no fade-in the view jumps from rest straight into the
        // shake, which says nothing about smoothness.
        if (i > 0) largestStep = std::max(largestStep, eng::distance(r, previous));
        sizes.push_back(r.length());
        previous = r;
        EXPECT_LE(std::fabs(r.x), 3.0f);
    }
    EXPECT_TRUE(shaker.shaking());
    EXPECT_GT(peak, 0.5f);
    // Smooth: a frame moves the view a small part of the shake's range, not a random jump.
    EXPECT_LT(largestStep, peak * 0.5f);
    // Fading: the last stretch is weaker than the first.
    float early = 0, late = 0;
    // Compares the peak of the first 10 of the 47 frames with that of the last 10, because a
    // single frame can pass near zero even while the shake is strong.
    for (std::size_t i = 0; i < 10; ++i) {
        early = std::max(early, sizes[i]);
        late = std::max(late, sizes[sizes.size() - 1 - i]);
    }
    EXPECT_LT(late, early);
    engine.run(2, kDt);
    EXPECT_FALSE(shaker.shaking());
    EXPECT_TRUE(near(cam->shakeRotation, {}));
    EXPECT_TRUE(near(cam->shakePosition, {}));
}

TEST_F(CameraShakeTest, NoiseIsContinuousAndBounded) {
    for (unsigned channel = 0; channel < 3; ++channel) {
        float previous = eng::CameraShaker::noise(0, channel);
        for (int i = 1; i < 2000; ++i) {
            // The samples run from 0 to 19.99 in steps of 0.01, so a change below 0.05 per step
            // means an average slope under 5 between neighbours.
            const float v = eng::CameraShaker::noise(static_cast<float>(i) * 0.01f, channel);
            EXPECT_LE(std::fabs(v), 1.0f);
            EXPECT_LT(std::fabs(v - previous), 0.05f);
            previous = v;
        }
    }
}

}  // namespace
