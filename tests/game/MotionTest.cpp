// Movers and random targets.
#include <gtest/gtest.h>
#include "Fixture.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "game/MovementScript.h"
#include "game/RandomTarget.h"

using namespace fixture;

namespace {

// Steps an engine frame by frame and checks the position and angle that MovementScript gives an
// object, and which child RandomTarget leaves active. Each test fills in its components and then
// calls run, because their Start comes in the first frame. The fixture holds one engine with one
// empty scene; reset replaces both, so objects taken before it are gone. The seed goes into the
// engine's settings, so that random draws repeat.
struct MotionTest : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
    void SetUp() override { reset(kSeed); }
    void reset(std::uint64_t seed) {
        // Destroys the old engine before the new one is built; the assignment below alone would
        // build the second while the first still lived.
        engine.reset();
        eng::Engine::Settings s;
        s.seed = seed;
        engine = std::make_unique<eng::Engine>(s);
        engine->scenes().setSceneList({"A"});
        scene = &engine->scenes().createEmptyScene("A");
    }
    eng::GameObject& mover(const MovementScript& m) {
        auto& obj = scene->createObject("Mover");
        obj.transform().setPosition({1, 2, 10});
        obj.attach(m.clone());
        return obj;
    }
    float zAngle(eng::GameObject& o) { return o.transform().localRotation().eulerAngles().z; }
};

TEST_F(MotionTest, XWinsOverY) {
    MovementScript m;
    m.X = m.Y = true;
    m.moveXVal = 2;
    m.moveYVal = 3;
    m.moveTime = 1;
    auto& obj = mover(m);
    engine->run(30, kDt);
    // Half a second at 2 units per second takes x from 1 to 2. Had Y run as well, y would have
    // gone from 2 to 3.5.
    EXPECT_TRUE(near(obj.transform().position(), {2, 2, 10}));
    EXPECT_EQ(obj.getComponents<eng::Tween>().size(), 1u);
}

TEST_F(MotionTest, SlideGoesOutAndBackAtConstantSpeedAlongXOrY) {
    for (bool alongY : {false, true}) {
        SCOPED_TRACE(alongY ? "Y" : "X");
        // gtest has already called SetUp once; this call gives each axis a fresh engine, without
        // the mover of the pass before.
        SetUp();
        MovementScript m;
        m.X = !alongY;
        m.Y = alongY;
        m.moveXVal = alongY ? 5.0f : 2.0f;  // the other axis's length is never used
        m.moveYVal = alongY ? 2.0f : 5.0f;
        m.moveTime = 1.5f;
        auto& obj = mover(m);
        auto along = [&] { return alongY ? obj.transform().position().y : obj.transform().position().x; };
        auto across = [&] { return alongY ? obj.transform().position().x : obj.transform().position().y; };
        const float start = alongY ? 2.0f : 1.0f, still = alongY ? 1.0f : 2.0f;
        engine->run(1, kDt);  // Start, then the first step
        // 2 units in 1.5 s at 60 frames a second is about 0.0222 a frame, so 90 frames make the
        // full 2 units and frame 91 is the first one back.
        const float step = 2.0f / 1.5f * kDt;
        float previous = along();
        EXPECT_NEAR(previous, start + step, 1e-4f);
        // Frames 2..90 go out, 91..180 come back, 181.. go out again.
        for (int frame = 2; frame <= 200; ++frame) {
            engine->run(1, kDt);
            const float at = along();
            const float expected = frame <= 90 ? step : (frame <= 180 ? -step : step);
            EXPECT_NEAR(at - previous, expected, 1e-3f) << "frame " << frame;
            previous = at;
            if (frame == 90) {
                EXPECT_NEAR(at, start + 2, 1e-3f);
            }
            if (frame == 180) {
                EXPECT_NEAR(at, start, 1e-3f);
            }
            EXPECT_NEAR(across(), still, 1e-5f);
        }
    }
}

TEST_F(MotionTest, TurnsAtTheDrawnSpeedOnlyWhenRotating) {
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate);
        MovementScript m;
        m.rotate = rotate;
        // Equal ends leave the draw one possible result, 30 degrees per second, and 60 frames turn
        // that into 30 degrees. rot is expected to be drawn even when rotate is off.
        m.rotVal = {30, 30};
        auto& obj = mover(m);
        engine->run(60, kDt);
        EXPECT_FLOAT_EQ(obj.getComponent<MovementScript>()->rot, 30);
        EXPECT_NEAR(zAngle(obj), rotate ? 30.0f : 0.0f, 0.05f);
    }
}

TEST_F(MotionTest, TurningSpeedIsDrawnFromTheRange) {
    MovementScript m;
    m.rotVal = {10, 50};
    std::vector<MovementScript*> movers;
    for (int i = 0; i < 20; ++i) movers.push_back(mover(m).getComponent<MovementScript>());
    engine->run(1, kDt);
    float lo = 1e9f, hi = -1e9f;
    for (auto* s : movers) {
        EXPECT_GE(s->rot, 10);
        EXPECT_LE(s->rot, 50);
        lo = std::min(lo, s->rot);
        hi = std::max(hi, s->rot);
    }
    // Twenty draws from a range 40 wide must spread over more than 5, which one speed shared by
    // all movers would not.
    EXPECT_GT(hi - lo, 5);
}

struct RandomCase {
    float childCount;
    int children;
};

TEST_F(MotionTest, RandomTargetShowsExactlyOneOfTheFirstThree) {
    for (RandomCase c : {RandomCase{4, 4}, RandomCase{3, 3}}) {
        SCOPED_TRACE(c.childCount);
        std::vector<int> chosen(3, 0);
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            // The draw depends on the engine's seed, so each seed gets its own engine; the fixed
            // seeds 1 to 30 make the picks repeatable.
            reset(seed);
            auto& holder = scene->createObject("Random");
            holder.addComponent<RandomTarget>().childCount = c.childCount;
            for (int i = 0; i < c.children; ++i) scene->createObject("Variant", &holder);
            engine->run(1, kDt);
            int active = 0;
            for (int i = 0; i < 3; ++i)
                if (holder.transform().child(i)->gameObject().activeSelf()) {
                    ++active;
                    ++chosen[static_cast<std::size_t>(i)];
                }
            EXPECT_EQ(active, 1);
            if (c.children > 3) {
                EXPECT_FALSE(holder.transform().child(3)->gameObject().activeSelf());
            }
        }
        for (int n : chosen) EXPECT_GT(n, 0);  // each of the three comes up
    }
}

TEST_F(MotionTest, RandomTargetLeavesChildrenBeyondItsCount) {
    auto& holder = scene->createObject("Random");
    holder.addComponent<RandomTarget>().childCount = 4;
    for (int i = 0; i < 6; ++i) scene->createObject("Variant", &holder);
    // Children 4 and 5 lie past the count of 4. One starts active and the other inactive, so a
    // change in either direction would show.
    holder.transform().child(5)->gameObject().setActive(false);
    engine->run(1, kDt);
    EXPECT_TRUE(holder.transform().child(4)->gameObject().activeSelf());
    EXPECT_FALSE(holder.transform().child(5)->gameObject().activeSelf());
}

TEST_F(MotionTest, RemovingTheTweenStopsTheSlide) {
    MovementScript m;
    m.X = true;
    m.moveXVal = 2;
    m.moveTime = 1;
    auto& obj = mover(m);
    engine->run(10, kDt);
    obj.removeComponent(*obj.getComponent<eng::Tween>());
    // A copy taken mid-slide, at about x = 1.33 after 10 frames. Thirty more frames would move the
    // object a whole unit if the slide went on.
    const eng::Vec3 at = obj.transform().position();
    engine->run(30, kDt);
    EXPECT_TRUE(near(obj.transform().position(), at));
}

}  // namespace
