// Trigger and contact enter events of the physics layer, on the headless engine with Bullet.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

using namespace eng;

namespace {

// Plays small scenes at a fixed step and checks which objects hear of a trigger or contact, how
// often and on which frame. The fixture installs physics and makes an empty scene, box() and
// mover() fill it, engine.frame() or engine.run() advances it, and the Recorder on an object keeps
// what reached it for the checks afterwards. Tests that loop over cases point `scene` at a new
// scene each time, and the helpers then build there. Many distances follow from a speed of 6 at
// this step, which is 0.1 per frame.
constexpr float kDt = 1.0f / 60.0f;

// The frame is stamped inside the handler, so a test can tell on which frame an event was
// delivered and not just that it came.
struct Recorder : ComponentOf<Recorder> {
    struct Hit {
        std::string other;
        std::uint64_t frame;
    };
    std::vector<Hit> triggers, collisions;
    void OnTriggerEnter(GameObject& o) override { triggers.push_back({o.name, Time::frameCount()}); }
    void OnCollisionEnter(GameObject& o) override { collisions.push_back({o.name, Time::frameCount()}); }
};

/// Reacts to its first trigger event by running `action` on its own object.
struct Reactor : ComponentOf<Reactor> {
    std::function<void(GameObject&)> action;
    int* calls = nullptr;  // outlives the object
    void OnTriggerEnter(GameObject&) override {
        // Counted before the action runs, because the action may destroy this component along with
        // its object.
        ++*calls;
        if (action) action(gameObject());
    }
};

// GoogleTest builds a new fixture for each test, so neither the engine nor the scene carries over
// from one test to the next.
struct PhysicsEventsTest : ::testing::Test {
    Engine engine;
    Scene* scene = nullptr;
    void SetUp() override {
        installPhysics(engine);
        scene = &engine.scenes().createEmptyScene("S", 0);
    }
    GameObject& box(const std::string& name, Vec3 at, Vec3 size, bool trigger, GameObject* parent = nullptr) {
        GameObject& o = scene->createObject(name, parent);
        o.transform().setPosition(at);
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        o.addComponent<Recorder>();
        return o;
    }
    // With gravity off and nothing solid in the way the body keeps its velocity, so its position
    // after n frames is simply n * velocity / 60.
    GameObject& mover(Vec3 at, Vec3 velocity, Vec3 size = {1, 1, 1}) {
        GameObject& o = box("mover", at, size, false);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setVelocity(velocity);
        return o;
    }
    // Needs an object that has a Recorder, as those made by box() and mover() do; the pointer is
    // dereferenced without a check.
    static Recorder& rec(GameObject& o) { return *o.getComponent<Recorder>(); }
};

// Axis-aligned boxes: do they overlap (strictly) where the transforms are now?
bool overlaps(const GameObject& a, Vec3 sizeA, const GameObject& b, Vec3 sizeB) {
    // Compares centre distance with half the summed sizes on each axis, ignoring rotation and
    // scale. Unit boxes at z 2.0 and 3.05 are 1.05 apart and miss; at 2.1 the distance is 0.95 and
    // they overlap.
    Vec3 d = a.transform().position() - b.transform().position();
    return std::fabs(d.x) < (sizeA.x + sizeB.x) / 2 && std::fabs(d.y) < (sizeA.y + sizeB.y) / 2 &&
           std::fabs(d.z) < (sizeA.z + sizeB.z) / 2;
}

TEST_F(PhysicsEventsTest, TriggerEnterArrivesOnceOnTheFrameOfFirstOverlapOnBothSides) {
    GameObject& trigger = box("trigger", {0, 0, 3.05f}, {1, 1, 1}, true);
    GameObject& m = mover({0, 0, 0}, {0, 0, 6});  // 0.1 per step
    std::uint64_t firstOverlap = 0;
    for (int i = 0; i < 60; ++i) {
        engine.frame(kDt);
        // Zero stands for "not seen yet", so only the first overlapping frame is kept. The overlap
        // starts once the mover is past z = 2.05, between the 20th step (2.0) and the 21st (2.1);
        // the odd 0.05 keeps that edge away from a step's end.
        if (!firstOverlap && overlaps(m, {1, 1, 1}, trigger, {1, 1, 1})) firstOverlap = engine.frameCount();
    }
    ASSERT_NE(firstOverlap, 0u);
    ASSERT_EQ(rec(m).triggers.size(), 1u);
    EXPECT_EQ(rec(m).triggers[0].other, "trigger");
    EXPECT_EQ(rec(m).triggers[0].frame, firstOverlap);
    ASSERT_EQ(rec(trigger).triggers.size(), 1u);
    EXPECT_EQ(rec(trigger).triggers[0].other, "mover");
    EXPECT_EQ(rec(trigger).triggers[0].frame, firstOverlap);
    // A trigger never pushes: the box went through at its speed, and nobody saw a collision.
    EXPECT_GT(m.transform().position().z, 5.0f);
    EXPECT_NEAR(m.getComponent<Rigidbody>()->velocity().z, 6.0f, 1e-4f);
    EXPECT_TRUE(rec(m).collisions.empty());
    EXPECT_TRUE(rec(trigger).collisions.empty());

    // After the overlap has ended, moving the box back in reports it again.
    m.transform().setPosition({0, 0, 3.0f});
    // One frame is enough: the mover was put 0.05 from the trigger's centre, and a further step of
    // 0.1 still leaves it well inside.
    engine.frame(kDt);
    EXPECT_EQ(rec(m).triggers.size(), 2u);
    EXPECT_EQ(rec(trigger).triggers.size(), 2u);
}

struct SwitchCase {
    const char* name;
    // Applied between two passes of the same mover through the same place, so that the event
    // counts of the first pass serve as the baseline for the second.
    std::function<void(GameObject& mover, GameObject& trigger)> change;
    bool collisionAfter;  // the second pass meets a solid box instead
};

TEST_F(PhysicsEventsTest, SwitchedOffTriggersMakeNoFurtherTriggerEvents) {
    const SwitchCase cases[] = {
        {"trigger turned solid", [](GameObject&, GameObject& t) { t.getComponent<BoxCollider>()->setTrigger(false); },
         true},
        {"trigger disabled", [](GameObject&, GameObject& t) { t.getComponent<BoxCollider>()->setEnabled(false); },
         false},
        {"mover's collider disabled",
         [](GameObject& m, GameObject&) { m.getComponent<BoxCollider>()->setEnabled(false); }, false},
        {"trigger deactivated", [](GameObject&, GameObject& t) { t.setActive(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &engine.scenes().createEmptyScene("S", 0);
        GameObject& trigger = box("trigger", {0, 0, 3.05f}, {1, 1, 1}, true);
        GameObject& m = mover({0, 0, 0}, {0, 0, 6});
        // After 40 frames the mover is at z = 4.0, 0.95 from the trigger's centre and so still
        // inside it. The change below therefore happens in the middle of an overlap.
        engine.run(40, kDt);
        ASSERT_EQ(rec(m).triggers.size(), 1u);
        ASSERT_EQ(rec(trigger).triggers.size(), 1u);

        c.change(m, trigger);
        // The mover goes back before the next frame runs. Otherwise the trigger turned solid would
        // start out with the mover inside it instead of being met from the front.
        m.transform().setPosition({0, 0, 0});
        engine.run(60, kDt);
        EXPECT_EQ(rec(m).triggers.size(), 1u);
        EXPECT_EQ(rec(trigger).triggers.size(), 1u);
        EXPECT_EQ(rec(m).collisions.size(), c.collisionAfter ? 1u : 0u);
        if (c.collisionAfter) {
            // Unit boxes touch when the mover is at 3.05 - 1 = 2.05; the bound of 2.15 leaves 0.1
            // for the solver to let them sink into each other. Unstopped, the mover would be at 6.
            EXPECT_LT(m.transform().position().z, 3.05f - 0.9f);
        }
    }
}

TEST_F(PhysicsEventsTest, FastBodyHitsStaticWallReportsContactAndStaysInFront) {
    for (float speed : {10.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(speed);
        scene = &engine.scenes().createEmptyScene("S", 0);
        GameObject& wall = box("wall", {0, 0, 5}, {4, 4, 0.1f}, false);
        GameObject& m = mover({0, 0, 0}, {0, 0, speed}, {0.25f, 0.25f, 0.25f});
        for (int i = 0; i < 90; ++i) {
            engine.frame(kDt);
            ASSERT_LT(m.transform().position().z, 5.0f) << "passed through at frame " << i;
        }
        // One event for the whole stay of 90 frames: resting against the wall must not report the
        // contact again.
        ASSERT_EQ(rec(m).collisions.size(), 1u);
        EXPECT_EQ(rec(m).collisions[0].other, "wall");
        ASSERT_EQ(rec(wall).collisions.size(), 1u);
        EXPECT_EQ(rec(wall).collisions[0].other, "mover");
        EXPECT_TRUE(rec(m).triggers.empty());
        // The mover's front meets the wall's face when its centre is at 4.95 - 0.125 = 4.825,
        // which lies between this bound and the 5.0 checked in the loop.
        EXPECT_GT(m.transform().position().z, 4.5f);  // it did arrive at the wall
    }
}

TEST_F(PhysicsEventsTest, KinematicChildOfMovingParentMeetsTriggersWhereItIs) {
    // The parent slides along +x; its kinematic child rides 2 units ahead in z.
    GameObject& carrier = scene->createObject("carrier");
    GameObject& rider = box("rider", {0, 0, 2}, {0.5f, 0.5f, 0.5f}, false, &carrier);
    rider.addComponent<Rigidbody>().setKinematic(true);
    GameObject& onPath = box("onPath", {3.05f, 0, 2}, {1, 1, 1}, true);
    // The carrier has no collider, and the rider at z = 2 reaches back only to 1.75 while this
    // trigger ends at 0.5. An event here would mean the rider's shape was placed at its parent.
    GameObject& offPath = box("offPath", {6, 0, 0}, {1, 1, 1}, true);  // only the carrier passes here

    std::uint64_t firstOverlap = 0;
    for (int i = 0; i < 90; ++i) {
        // Only the parent is moved, and before the frame, so the physics step has to pick up the
        // rider's new world position in that same frame for the frame numbers to agree.
        carrier.transform().setPosition(carrier.transform().position() + Vec3{0.1f, 0, 0});
        engine.frame(kDt);
        if (!firstOverlap && overlaps(rider, {0.5f, 0.5f, 0.5f}, onPath, {1, 1, 1})) firstOverlap = engine.frameCount();
    }
    ASSERT_EQ(rec(rider).triggers.size(), 1u);
    EXPECT_EQ(rec(rider).triggers[0].other, "onPath");
    EXPECT_EQ(rec(rider).triggers[0].frame, firstOverlap);
    EXPECT_EQ(rec(onPath).triggers.size(), 1u);
    EXPECT_TRUE(rec(offPath).triggers.empty());
    // It rode along, physics did not move it.
    EXPECT_NEAR(rider.transform().position().x, 9.0f, 1e-3f);
    EXPECT_NEAR(rider.transform().position().z, 2.0f, 1e-5f);
}

// The reaction runs while events of the same step are still waiting. Both the second trigger's
// pair and the Recorder added after the Reactor must then be skipped.
TEST_F(PhysicsEventsTest, ObjectDestroyedOrDeactivatedDuringDispatchGetsNoFurtherEvents) {
    const std::pair<const char*, std::function<void(GameObject&)>> cases[] = {
        {"destroyed", [this](GameObject& self) { scene->destroyImmediate(self); }},
        {"deactivated", [](GameObject& self) { self.setActive(false); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        scene = &engine.scenes().createEmptyScene("S", 0);
        // Two triggers entered in the same step.
        GameObject& left = box("left", {-0.3f, 0, 2.05f}, {0.5f, 1, 1}, true);
        // The mover spans x from -0.5 to 0.5 and so reaches both triggers, which share one z. It
        // enters them together on the 11th step, at z = 1.1, past the edge at 1.05.
        GameObject& right = box("right", {0.3f, 0, 2.05f}, {0.5f, 1, 1}, true);
        GameObject& m = scene->createObject("mover");
        int reactions = 0;
        auto& reactor = m.addComponent<Reactor>();  // first in line: reacts to the first event
        reactor.action = action;
        reactor.calls = &reactions;
        m.addComponent<BoxCollider>();
        ObjectRef moverRef(&m);
        // Held weakly because the "destroyed" case frees the Recorder; get() then gives null and
        // the check below is passed over.
        Weak<Recorder> late = m.addComponent<Recorder>().weakSelf();
        auto& rb = m.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setVelocity({0, 0, 6});
        const int bodiesBefore = 1;
        engine.run(1, kDt);
        // The one body is the mover's. The two triggers have no Rigidbody and are not in this
        // count, so it can fall to 0 once the mover is gone or inactive.
        EXPECT_EQ(PhysicsWorld::of(*scene)->bodyCount(), bodiesBefore);
        engine.run(30, kDt);
        EXPECT_EQ(reactions, 1);
        if (Recorder* r = late.get()) {
            EXPECT_TRUE(r->triggers.empty());
        }
        // The reference must go empty on destruction but stay valid on deactivation, where the
        // object still exists.
        EXPECT_EQ(static_cast<bool>(moverRef), std::string(name) == "deactivated");
        // A trigger may have heard of it before it went, but none hears of it afterwards.
        EXPECT_LE(rec(left).triggers.size() + rec(right).triggers.size(), 1u);
        EXPECT_EQ(PhysicsWorld::of(*scene)->bodyCount(), 0);
    }
}

TEST_F(PhysicsEventsTest, SleepingBodyStillMeetsATriggerMovedOntoIt) {
    GameObject& piece = box("piece", {0, 0, 0}, {1, 1, 1}, true);
    auto& rb = piece.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    GameObject& trigger = box("trigger", {0, 0, 0.5f}, {1, 1, 1}, true);
    engine.run(1, kDt);
    ASSERT_EQ(rec(piece).triggers.size(), 1u);
    // Four seconds, against Bullet's default of two before a resting body may sleep. From here on
    // only the trigger is moved, so nothing but the trigger can bring the pair together again.
    engine.run(240, kDt);  // long enough at rest to fall asleep
    trigger.transform().setPosition({0, 0, 10});
    // The overlap has to end in a step of its own; moved straight to the new place, the trigger
    // would just go on overlapping and no second enter would be due.
    engine.run(2, kDt);
    trigger.transform().setPosition({0, 0, -0.5f});
    engine.run(2, kDt);
    EXPECT_EQ(rec(piece).triggers.size(), 2u);
    EXPECT_EQ(rec(trigger).triggers.size(), 2u);
}

TEST_F(PhysicsEventsTest, ChildColliderIsPartOfItsParentsBodyAndHearsItself) {
    // The body sits on the parent; the collider on a child moves with it and reports to the child.
    GameObject& parent = scene->createObject("parent");
    auto& rb = parent.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.setVelocity({0, 0, 6});
    auto& parentRec = parent.addComponent<Recorder>();
    GameObject& blade = box("blade", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, false, &parent);
    GameObject& trigger = box("trigger", {0, 1, 3}, {1, 1, 1}, true);
    engine.run(60, kDt);
    EXPECT_EQ(rec(blade).triggers.size(), 1u);
    EXPECT_EQ(rec(trigger).triggers.size(), 1u);
    // at() throws on an empty list, which matters because the EXPECT before it does not stop the
    // test.
    EXPECT_EQ(rec(trigger).triggers.at(0).other, "blade");
    EXPECT_TRUE(parentRec.triggers.empty());
    EXPECT_NEAR(blade.transform().position().z, parent.transform().position().z, 1e-4f);
    EXPECT_GT(blade.transform().position().z, 5.0f);
}

TEST(PhysicsInstallTest, WorldIsAddedToTheActiveSceneAndEveryNewOne) {
    Engine e;
    Scene& before = e.scenes().createEmptyScene("A", 0);
    EXPECT_EQ(PhysicsWorld::of(before), nullptr);
    GameObject& early = before.createObject("early");
    // This Rigidbody is added before any physics world exists; hasBody() below shows that it still
    // gets its body once physics is installed and a frame has run.
    early.addComponent<Rigidbody>().setUseGravity(false);
    installPhysics(e);
    ASSERT_NE(PhysicsWorld::of(before), nullptr);
    e.frame(kDt);
    EXPECT_TRUE(early.getComponent<Rigidbody>()->hasBody());
    e.scenes().setSceneList({"A", "B"});
    e.scenes().loadScene("B");
    e.frame(kDt);
    ASSERT_NE(e.scene(), nullptr);
    EXPECT_EQ(e.scene()->name(), "B");
    ASSERT_NE(PhysicsWorld::of(*e.scene()), nullptr);
    EXPECT_NEAR(PhysicsWorld::of(*e.scene())->gravity().y, -9.81f, 1e-6f);
}

TEST_F(PhysicsEventsTest, LayersSetApartNeverPairWhileOthersStillMeetThem) {
    constexpr int kApart = 9;
    PhysicsWorld::ignoreLayerCollision(kApart, kApart);
    // Frozen trigger bodies standing on one another, as a crowded level's pieces do.
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 4; ++i) {
        GameObject& piece = box("piece" + std::to_string(i), {0, 0, 3}, {1, 1, 1}, true);
        // Set before the first frame runs, so the pieces, which all share one place, are never
        // stepped on the default layer.
        piece.layer = kApart;
        auto& rb = piece.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setConstraints(RigidbodyConstraints::FreezeAll);
        crowd.push_back(&piece);
    }
    GameObject& m = mover({0, 0, 0}, {0, 0, 6});
    for (int i = 0; i < 40; ++i) engine.frame(kDt);
    // The layer table is reached through static calls and is not tied to this fixture's engine, so
    // the pair is switched back on before the first ASSERT could leave the test early and pass the
    // setting on to later tests.
    PhysicsWorld::ignoreLayerCollision(kApart, kApart, false);
    EXPECT_EQ(rec(m).triggers.size(), crowd.size());  // a mover on layer 0 meets every piece
    for (GameObject* piece : crowd) {
        // Had the four pieces paired with each other, each would have heard three more events
        // besides the mover's.
        ASSERT_EQ(rec(*piece).triggers.size(), 1u) << piece->name;
        EXPECT_EQ(rec(*piece).triggers[0].other, "mover") << piece->name;
    }
    EXPECT_TRUE(PhysicsWorld::layersCollide(kApart, kApart));
}

}  // namespace
