// Collider shapes and their bodies: scaling, compound bodies from child colliders, triggers
// riding on solid bodies, re-parenting, and changes made from inside an event handler.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Hits : ComponentOf<Hits> {
    std::vector<std::string> triggers, collisions;
    std::function<void(GameObject& self, GameObject& other)> onTrigger;
    void OnTriggerEnter(GameObject& o) override {
        triggers.push_back(o.name);
        if (onTrigger) onTrigger(gameObject(), o);
    }
    void OnCollisionEnter(GameObject& o) override { collisions.push_back(o.name); }
};

struct PhysicsShapesTest : ::testing::Test {
    Engine engine;
    Scene* scene = nullptr;
    void SetUp() override {
        installPhysics(engine);
        scene = &engine.scenes().createEmptyScene("S", 0);
    }
    GameObject& collider(const std::string& name, Vec3 at, bool trigger, GameObject* parent = nullptr) {
        GameObject& o = scene->createObject(name, parent);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().setTrigger(trigger);
        o.addComponent<Hits>();
        return o;
    }
    Rigidbody& drive(GameObject& o, Vec3 velocity) {
        auto& rb = o.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setVelocity(velocity);
        return rb;
    }
    static Hits& hits(GameObject& o) { return *o.getComponent<Hits>(); }
    /// Frames until `o` hears its first trigger event (-1: none within `limit`).
    int framesUntilTrigger(GameObject& o, int limit) {
        for (int i = 1; i <= limit; ++i) {
            engine.frame(kDt);
            if (!hits(o).triggers.empty()) return i;
        }
        return -1;
    }
};

TEST_F(PhysicsShapesTest, ScaleGrowsTheCollider) {
    struct Case {
        float triggerScale;
        Vec3 triggerSize;
        int frame;  // mover (unit box at 6 u/s from z = 0) first overlaps the trigger at z = 5.05
    };
    const Case cases[] = {
        {1, {1, 1, 1}, 41},  // front reaches 4.55: z > 4.05
        {3, {1, 1, 1}, 31},  // half depth 1.5: z > 3.05
        {2, {1, 1, 2}, 26},  // 2 × 2 deep: z > 2.55
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triggerScale);
        scene = &engine.scenes().createEmptyScene("S", 0);
        GameObject& trigger = collider("trigger", {0, 0, 5.05f}, true);
        trigger.transform().setLocalScale({c.triggerScale, c.triggerScale, c.triggerScale});
        trigger.getComponent<BoxCollider>()->setSize(c.triggerSize);
        GameObject& mover = collider("mover", {0, 0, 0}, false);
        drive(mover, {0, 0, 6});
        EXPECT_EQ(framesUntilTrigger(mover, 60), c.frame);
    }
}

TEST_F(PhysicsShapesTest, ScalingAtRuntimeRebuildsTheShape) {
    GameObject& trigger = collider("trigger", {0, 0, 5.05f}, true);
    GameObject& mover = collider("mover", {0, 0, 0}, false);
    drive(mover, {0, 0, 6});
    engine.run(5, kDt);  // z = 0.5: apart
    EXPECT_TRUE(hits(mover).triggers.empty());
    trigger.transform().setLocalScale({1, 1, 9});  // reaches back to z = 0.55
    engine.frame(kDt);
    EXPECT_EQ(hits(mover).triggers.size(), 1u);
}

TEST_F(PhysicsShapesTest, ChildCollidersMakeOneCompoundBody) {
    // Two solid children side by side: the body is stopped by the wall at its leading child,
    // which is also the one that hears the contact.
    GameObject& body = scene->createObject("body");
    drive(body, {0, 0, 6});
    GameObject& front = collider("front", {0, 0, 1}, false, &body);
    GameObject& back = collider("back", {0, 0, -1}, false, &body);
    GameObject& wall = collider("wall", {0, 0, 5}, false);
    wall.transform().setLocalScale({4, 4, 1});
    engine.run(90, kDt);
    EXPECT_NEAR(front.transform().position().z, 4.0f, 0.05f) << body.getComponent<Rigidbody>()->velocity().z;
    EXPECT_NEAR(back.transform().position().z, front.transform().position().z - 2, 1e-3f);
    EXPECT_EQ(hits(front).collisions, std::vector<std::string>{"wall"});
    EXPECT_TRUE(hits(back).collisions.empty());
    EXPECT_EQ(hits(wall).collisions, std::vector<std::string>{"front"});
}

TEST_F(PhysicsShapesTest, TriggerRidingOnASolidBodyOverlapsWithoutPushing) {
    GameObject& body = collider("body", {0, 0, 0}, false);
    drive(body, {0, 0, 6});
    GameObject& sensor = collider("sensor", {0, 3, 0}, true, &body);  // above the body, moves with it
    GameObject& gate = collider("gate", {0, 3, 4.05f}, false);        // static, in the sensor's path only
    engine.run(60, kDt);
    EXPECT_EQ(hits(sensor).triggers, std::vector<std::string>{"gate"});
    EXPECT_EQ(hits(gate).triggers, std::vector<std::string>{"sensor"});
    EXPECT_TRUE(hits(body).collisions.empty());
    EXPECT_NEAR(body.transform().position().z, 6.0f, 1e-3f);  // not held back
    EXPECT_NEAR(sensor.transform().position().z, 6.0f, 1e-3f);
}

TEST_F(PhysicsShapesTest, ReparentedColliderJoinsTheBodyAndLeavesItAgain) {
    GameObject& body = collider("body", {0, 0, 0}, false);
    drive(body, {6, 0, 0});
    GameObject& part = collider("part", {0, 0, 2}, false);  // static until adopted
    engine.run(1, kDt);
    part.transform().setParent(&body.transform(), true);
    const float offset = part.transform().position().x - body.transform().position().x;
    GameObject& trigger = collider("trigger", {3.05f, 0, 2}, true);
    engine.run(60, kDt);
    EXPECT_NEAR(part.transform().position().x - body.transform().position().x, offset, 1e-4f);
    EXPECT_EQ(hits(part).triggers, std::vector<std::string>{"trigger"});

    part.transform().setParent(nullptr, true);  // static again, where it was let go
    const Vec3 left = part.transform().position();
    engine.run(10, kDt);
    EXPECT_NEAR(distance(part.transform().position(), left), 0.0f, 1e-6f);
    (void)trigger;
}

TEST_F(PhysicsShapesTest, HandlerMayStickShatterAndSwitchOffInsideTheEvent) {
    // What an axe hit does, all from inside OnTriggerEnter: the blade turns kinematic, is
    // re-parented under the target and its collider switches off; the target's piece is let go.
    GameObject& group = scene->createObject("group");
    GameObject& piece = collider("piece", {-0.3f, 0, 4}, true, &group);
    piece.getComponent<BoxCollider>()->setSize({0.5f, 1, 1});
    auto& pieceBody = piece.addComponent<Rigidbody>();
    pieceBody.setUseGravity(false);
    pieceBody.setConstraints(RigidbodyConstraints::FreezeAll);
    GameObject& other = collider("other", {0.3f, 0, 4}, true);  // entered on the same step
    other.getComponent<BoxCollider>()->setSize({0.5f, 1, 1});
    GameObject& blade = collider("blade", {0, 0, 0}, false);
    Rigidbody& bladeBody = drive(blade, {0, 0, 6});
    hits(blade).onTrigger = [&](GameObject& self, GameObject& hit) {
        if (hit.name != "piece") return;
        bladeBody.setKinematic(true);
        self.transform().setParent(&hit.transform().parent()->gameObject().transform(), true);
        self.getComponent<BoxCollider>()->setEnabled(false);
        pieceBody.setUseGravity(true);
        pieceBody.setConstraints(RigidbodyConstraints::None);
        pieceBody.addForce({0, 450, -250});
        pieceBody.addExplosionForce(220, group.transform().position(), 50);
        pieceBody.addTorque({0, 50, 0});
        scene->destroy(hit, 0.5);
    };
    engine.run(90, kDt);
    // The piece was made first, so its pair comes first; the blade's collider is off by the
    // time the second pair of that step would be told.
    EXPECT_EQ(hits(blade).triggers, std::vector<std::string>{"piece"});
    EXPECT_EQ(std::count(hits(other).triggers.begin(), hits(other).triggers.end(), "blade"), 0);
    EXPECT_TRUE(bladeBody.isKinematic());
    const Vec3 stuck = blade.transform().position();
    group.transform().setPosition({1, 0, 0});  // the blade moves with the target now
    engine.run(2, kDt);
    EXPECT_NEAR(blade.transform().position().x, stuck.x + 1, 1e-4f);
    EXPECT_EQ(scene->find("piece"), nullptr);  // destroyed half a second after the hit
    EXPECT_EQ(PhysicsWorld::of(*scene)->bodyCount(), 1);
}

}  // namespace
