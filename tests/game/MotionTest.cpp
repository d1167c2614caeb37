// Movers and random targets.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "Fixture.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "game/Motion.h"
#include "game/MovementScript.h"
#include "game/RandomTarget.h"

using namespace fixture;

namespace {

// Checks how movers slide, turn and circle, and how a random target picks its variant, by stepping
// an engine in frames of kDt and comparing the results with values worked out by hand. The engine
// tests attach components to objects in an empty scene, run frames and then read transforms. Setup
// must come before the first frame, since that frame runs Start. Calling reset() replaces engine
// and scene, so references to earlier objects are dead afterwards. The model test needs no engine:
// it samples poses over time and holds them against the box from sweep().
struct MotionTest : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
    void SetUp() override { reset(kSeed); }
    void reset(std::uint64_t seed) {
        // The old engine goes before the next one is built, so the two never live side by side.
        // Until the last line of reset() sets it again, scene points into the destroyed engine.
        engine.reset();
        eng::Engine::Settings s;
        s.seed = seed;
        engine = std::make_unique<eng::Engine>(s);
        engine->scenes().setSceneList({"A"});
        scene = &engine->scenes().createEmptyScene("A");
    }
    // Attaches a clone of m, so one set of settings can serve several objects and each has its own
    // drawn speed. Expected positions in the tests are counted from the place set here, (1, 2,
    // 10).
    eng::GameObject& mover(const MovementScript& m) {
        auto& obj = scene->createObject("Mover");
        obj.transform().setPosition({1, 2, 10});
        obj.attach(m.clone());
        return obj;
    }
    float zAngle(eng::GameObject& o) { return o.transform().localRotation().eulerAngles().z; }
};

// 30 frames are 0.5 s, half of the 1 s slide of 2 units, so x goes from 1 to 2 while y keeps its
// 2. A single tween shows that the Y slide was not started as well.
TEST_F(MotionTest, XWinsOverY) {
    MovementScript m;
    m.X = m.Y = true;
    m.moveXVal = 2;
    m.moveYVal = 3;
    m.moveTime = 1;
    auto& obj = mover(m);
    engine->run(30, kDt);
    EXPECT_TRUE(near(obj.transform().position(), {2, 2, 10}));
    EXPECT_EQ(obj.getComponents<eng::Tween>().size(), 1u);
}

TEST_F(MotionTest, SlideGoesOutAndBackAtConstantSpeedAlongXOrY) {
    for (bool alongY : {false, true}) {
        SCOPED_TRACE(alongY ? "Y" : "X");
        // A fresh engine for each axis, so the second pass doesn't share its scene with the first
        // mover.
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
        // The mover stands at x = 1, y = 2, so the start along one axis is the resting value
        // across the other.
        const float start = alongY ? 2.0f : 1.0f, still = alongY ? 1.0f : 2.0f;
        engine->run(1, kDt);  // Start, then the first step
        // 2 units in 1.5 s are 90 frames of about 0.0222 each. The first frame already makes one
        // step, so after frame n of the way out the mover is n steps from its start.
        const float step = 2.0f / 1.5f * kDt;
        float previous = along();
        EXPECT_NEAR(previous, start + step, 1e-4f);
        // Frames 2..90 go out, 91..180 come back, 181.. go out again.
        for (int frame = 2; frame <= 200; ++frame) {
            engine->run(1, kDt);
            const float at = along();
            // The sign flips after the frames that land on an end: frame 90 still steps out and 91
            // is the first step back. Checking the difference per frame catches easing or a pause
            // at the turn, which the end positions alone would miss.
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

// Both ends of the range are 30, which fixes the drawn speed: 60 frames are 1 s, so 30 degrees.
// The speed is drawn even when rotate is off; the object just doesn't turn.
TEST_F(MotionTest, TurnsAtTheDrawnSpeedOnlyWhenRotating) {
    for (bool rotate : {true, false}) {
        SCOPED_TRACE(rotate);
        MovementScript m;
        m.rotate = rotate;
        m.rotVal = {30, 30};
        auto& obj = mover(m);
        engine->run(60, kDt);
        EXPECT_FLOAT_EQ(obj.getComponent<MovementScript>()->rot, 30);
        EXPECT_NEAR(zAngle(obj), rotate ? 30.0f : 0.0f, 0.05f);
    }
}

// The draw has happened once the first frame is over. A spread above 5 within a range 40 wide
// shows that the movers draw separately instead of sharing one value, and the fixed seed keeps the
// outcome the same from run to run.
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
    EXPECT_GT(hi - lo, 5);
}

// A negative time for a round runs it clockwise; start is the angle in degrees, with 0 to the
// right of the centre and 90 above it.
struct CircleCase {
    const char* what;
    float radius, seconds, start;
    bool rotate;
};

TEST_F(MotionTest, CircleRunsRoundItsPlaceUprightAtConstantSpeed) {
    const CircleCase cases[] = {
        {"anticlockwise from the right", 1.5f, 2.0f, 0, false},
        {"clockwise from above", 0.8f, -1.2f, 90, false},
        {"turning as it runs", 1.0f, 3.0f, 200, true},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MovementScript m;
        m.circle = true;
        m.circleRadius = c.radius;
        m.circleTime = c.seconds;
        m.circleStart = c.start;
        m.rotate = c.rotate;
        m.rotVal = {45, 45};
        auto& obj = mover(m);  // its place, (1, 2, 10), is the centre
        for (int frame = 1; frame <= 240; ++frame) {
            engine->run(1, kDt);
            const float t = static_cast<float>(frame) * kDt;
            // For the clockwise case, frame 18 is t = 0.3 s: 90 + 360 * 0.3 / -1.2 = 0 degrees, so
            // the mover is at (1.8, 2, 10), straight right of its centre.
            const float a = (c.start + 360.0f * t / c.seconds) * eng::kDeg2Rad;
            const eng::Vec3 want{1 + c.radius * std::cos(a), 2 + c.radius * std::sin(a), 10};
            ASSERT_TRUE(near(obj.transform().position(), want, 1e-3f))
                << "frame " << frame << " at " << obj.transform().position().x << ", " << obj.transform().position().y;
        }
        // Upright unless it also turns: 4 s at 45 degrees a second.
        EXPECT_NEAR(std::abs(zAngle(obj)), c.rotate ? 180.0f : 0.0f, 0.1f);
        // The circle is not run by a tween, unlike the slide, so removing a tween is no way to
        // stop it.
        EXPECT_TRUE(obj.getComponents<eng::Tween>().empty());
    }
}

TEST_F(MotionTest, RemovingTheMoverStopsTheCircle) {
    MovementScript m;
    m.circle = true;
    m.circleRadius = 1;
    m.circleTime = 1;
    auto& obj = mover(m);
    engine->run(10, kDt);
    obj.removeComponent(*obj.getComponent<MovementScript>());
    // One frame passes before the position is noted, so the test doesn't depend on whether the
    // mover takes a last step in the frame of its removal.
    engine->run(1, kDt);
    const eng::Vec3 at = obj.transform().position();
    engine->run(30, kDt);
    EXPECT_TRUE(near(obj.transform().position(), at));
}

TEST(MotionModel, EveryKindStartsAtItsPlaceOrOnItsPathAndStaysInItsSweep) {
    // The pure model the mover, the level rules, the bot and levelgen share: a path's poses
    // over two rounds stay in the box the rules check.
    motion::MoverFields slide;
    slide.X = true;
    slide.moveXVal = -2;
    slide.moveTime = 0.7f;
    motion::MoverFields lift;
    lift.Y = true;
    lift.moveYVal = 1.5f;
    lift.moveTime = 1.1f;
    motion::MoverFields round;
    round.circle = true;
    round.circleRadius = 1.2f;
    round.circleTime = -1.6f;
    round.circleStart = 30;
    for (const motion::MoverFields* m : {&slide, &lift, &round})
        for (float rotation : {0.0f, 35.0f}) {
            const motion::Area a = motion::sweep(m, {0.5f, -1, 12}, rotation, {}, {});
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            // The lift needs longest, 2.2 s out and back, so 4 s cover a whole trip of each mover.
            // The slide covers about 0.029 between samples, which is why the bounds below allow
            // 0.05 for a turning point that falls between two of them.
            for (float t = 0; t < 4; t += 0.01f) {
                const motion::Pose p = motion::poseAt(*m, 0, rotation, t);
                EXPECT_EQ(p.turn, 0);
                const float x = 0.5f + p.offset.x, y = -1 + p.offset.y;
                EXPECT_GE(x, a.minX - 1e-4f);
                EXPECT_LE(x, a.maxX + 1e-4f);
                EXPECT_GE(y, a.minY - 1e-4f);
                EXPECT_LE(y, a.maxY + 1e-4f);
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            // ... and the box is no bigger than the path needs (a circle's box holds its centre).
            EXPECT_NEAR(minX, a.minX, 0.05f);
            EXPECT_NEAR(maxX, a.maxX, 0.05f);
            EXPECT_NEAR(minY, a.minY, 0.05f);
            EXPECT_NEAR(maxY, a.maxY, 0.05f);
        }
    motion::MoverFields turn;
    turn.rotate = true;
    EXPECT_FLOAT_EQ(motion::poseAt(turn, 40, 0, 1.5f).turn, 60);
    // A group at 0.6 from a turning root covers the circle it swings round.
    const motion::Area swing = motion::sweep(&turn, {0, 0, 12}, 0, {0.6f, 0}, {0.2f, 0.2f});
    // The group turns with its root, so at some angle a corner points straight outwards. The reach
    // is therefore 0.6 plus the half diagonal 0.283, about 0.883, and not 0.6 + 0.2.
    EXPECT_NEAR(swing.maxX, 0.6f + std::hypot(0.2f, 0.2f), 1e-5f);
    EXPECT_NEAR(swing.minY, -0.6f - std::hypot(0.2f, 0.2f), 1e-5f);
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
            // A new engine per seed restarts the random source, so the 30 rounds give 30 separate
            // picks.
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
            // With a count of 4 the fourth child is hidden too, though it can never be the one
            // picked.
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
    // Child 5 is switched off beforehand and child 4 left on, so the test notices the script
    // hiding or showing children past its count.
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
    // The slide lives in the tween, so the mover's script stays and must not start another. No
    // frame runs before the position is noted: 30 more frames of sliding would carry the object a
    // full unit further.
    obj.removeComponent(*obj.getComponent<eng::Tween>());
    const eng::Vec3 at = obj.transform().position();
    engine->run(30, kDt);
    EXPECT_TRUE(near(obj.transform().position(), at));
}

}  // namespace
