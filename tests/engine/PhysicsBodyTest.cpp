// Rigidbody motion through the physics layer: gravity, forces, explosions, constraints,
// kinematic bodies and template copies, on the headless engine with Bullet.
#include <gtest/gtest.h>
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

using namespace eng;

namespace {

// Checks simulated motion against values worked out by hand, with each engine frame taken as one
// physics step of kDt. A test builds boxes with body(), usually steps once so that they enter the
// simulation, applies a force, velocity or setting, steps again and compares position or velocity.
// body() builds into whatever the fixture's scene points at, so table-driven tests point it to a
// new scene for each case. A box is 0.5 wide, so its faces lie 0.25 from its centre, which the
// resting and touching positions rely on.
constexpr float kDt = 1.0f / 60.0f;

struct PhysicsBodyTest : ::testing::Test {
    Engine engine;
    Scene* scene = nullptr;
    void SetUp() override {
        // Physics is installed before the scene is created, so that the scene is set up with it in
        // place.
        installPhysics(engine);
        scene = &engine.scenes().createEmptyScene("S", 0);
    }
    // Gravity is off unless asked for, so a measured velocity comes only from what the test
    // applied. The object in the scene owns the returned component, so the reference is good only
    // as long as that object keeps it.
    Rigidbody& body(Vec3 at, bool gravity = false, float mass = 1) {
        GameObject& o = scene->createObject("body");
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        auto& rb = o.addComponent<Rigidbody>();
        rb.setUseGravity(gravity);
        rb.setMass(mass);
        return rb;
    }
};

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps) {
    // A distance of exactly eps still passes. A NaN coordinate fails, since every comparison with
    // NaN is false.
    if (distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

TEST_F(PhysicsBodyTest, GravitySwitch) {
    struct Case {
        bool gravity;
        float drop;  // after one second
    };
    for (Case c : {Case{false, 0.0f}, Case{true, 0.5f * 9.81f}}) {
        SCOPED_TRACE(c.gravity);
        scene = &engine.scenes().createEmptyScene("S", 0);
        Rigidbody& rb = body({0, 10, 0}, c.gravity);
        engine.run(60, kDt);  // made at the first step, which it already falls in
        const float drop = 10 - rb.transform().position().y;
        if (c.gravity) {
            // Speed is updated before position, so step k moves the body k × g × dt². Sixty steps
            // give 1830 × 9.81 / 3600 = 4.987 m against the ideal 4.905 m; that is 1.7 % more, and
            // the 2 % margin leaves room for it.
            EXPECT_NEAR(drop, c.drop, c.drop * 0.02f);
        } else
            EXPECT_NEAR(drop, 0.0f, 1e-5f);
    }
}

TEST_F(PhysicsBodyTest, ForceActsForOneStep) {
    struct Case {
        float mass;
        Vec3 force;
        Vec3 dv;
    };
    // The change of speed is force / mass × kDt: 600 N on 2 kg for 1/60 s gives 5 m/s, and -30 N
    // on 0.5 kg gives -1 m/s.
    const Case cases[] = {
        {1, {0, 0, 600}, {0, 0, 10}},
        {2, {600, 0, 0}, {5, 0, 0}},
        {0.5f, {0, -30, 60}, {0, -1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        scene = &engine.scenes().createEmptyScene("S", 0);
        Rigidbody& rb = body({0, 0, 0}, false, c.mass);
        // A step without any force first, so that the body is already simulated when the force
        // arrives.
        engine.run(1, kDt);
        rb.addForce(c.force);
        engine.run(1, kDt);
        EXPECT_TRUE(near(rb.velocity(), c.dv, 1e-3f));
        engine.run(3, kDt);  // gone after its one step
        EXPECT_TRUE(near(rb.velocity(), c.dv, 1e-3f));
    }
}

TEST_F(PhysicsBodyTest, ExplosionPushesAwayWithLinearFalloff) {
    struct Case {
        float strength, radius;
        Vec3 centre;  // the body is at the origin
        float mass;
    };
    const Case cases[] = {
        {200, 50, {-10, 0, 0}, 1},  // d = 10: 200 × 0.8 along +x
        {250, 50, {0, -3, -4}, 2},  // d = 5, diagonal
        {400, 8, {0, 0, 6}, 1},     // d = 6: a quarter left
        {200, 50, {-50, 0, 0}, 1},  // at the radius: nothing
        {200, 50, {-80, 0, 0}, 1},  // beyond: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        scene = &engine.scenes().createEmptyScene("S", 0);
        Rigidbody& rb = body({0, 0, 0}, false, c.mass);
        engine.run(1, kDt);
        rb.addExplosionForce(c.strength, c.centre, c.radius);
        engine.run(1, kDt);
        const Vec3 away = Vec3{0, 0, 0} - c.centre;
        const float d = away.length();
        // Beyond the radius the formula would turn negative and pull: at d = 80 with radius 50 it
        // gives 200 × (1 - 1.6) = -120. At the radius itself it is zero either way. For the second
        // case it gives 250 × 0.9 = 225 N, which is 1.875 m/s on 2 kg after one step.
        const float push = d < c.radius ? c.strength * (1 - d / c.radius) : 0.0f;
        EXPECT_TRUE(near(rb.velocity(), away.normalized() * (push / c.mass * kDt), 1e-4f));
    }
}

TEST_F(PhysicsBodyTest, ExplosionUpwardsModifierLiftsTheDirection) {
    Rigidbody& rb = body({0, 0, 0});
    engine.run(1, kDt);
    // The modifier lowers the centre by 4 for the direction only, so the push points along (3, 4,
    // 0) / 5 = (0.6, 0.8, 0). The falloff keeps the true distance: 1 - 3/10 = 0.7. With the
    // lowered centre's distance of 5 it would be 0.5, and the check would fail.
    rb.addExplosionForce(100, {-3, 0, 0}, 10, 4);  // direction from (-3, -4, 0), falloff from d = 3
    engine.run(1, kDt);
    EXPECT_TRUE(near(rb.velocity(), Vec3{0.6f, 0.8f, 0} * (100 * 0.7f * kDt), 1e-4f));
}

TEST_F(PhysicsBodyTest, ConstraintsFreezeAxes) {
    struct Case {
        const char* name;
        RigidbodyConstraints constraints;
        // What the body is expected to do under a torque about y and gravity, both applied in
        // every case.
        bool turns, falls;
    };
    const Case cases[] = {
        {"free", RigidbodyConstraints::None, true, true},
        {"rotation frozen", RigidbodyConstraints::FreezeRotation, false, true},
        {"y frozen", RigidbodyConstraints::FreezePositionY, true, false},
        {"all frozen", RigidbodyConstraints::FreezeAll, false, false},
        {"y position and y turn frozen", RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezePositionY,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &engine.scenes().createEmptyScene("S", 0);
        Rigidbody& rb = body({0, 10, 0}, true);
        rb.setConstraints(c.constraints);
        for (int i = 0; i < 30; ++i) {
            // A torque lasts one step, like a force, so it is added again each frame. It turns
            // about y, which is why freezing that one axis is enough in the last case.
            rb.addTorque({0, 5, 0});
            engine.frame(kDt);
        }
        const float turned = angleBetween(rb.transform().rotation(), Quat::identity());
        const float fell = 10 - rb.transform().position().y;
        // The coarse limits only tell moving from held: a free body falls about 1.27 m in these 30
        // steps, far over 0.1. The checks below then hold a frozen axis to a much tighter bound.
        EXPECT_EQ(turned > 1.0f, c.turns) << turned;
        EXPECT_EQ(fell > 0.1f, c.falls) << fell;
        if (!c.turns) {
            EXPECT_LT(turned, 1e-3f);
        }
        if (!c.falls) {
            EXPECT_NEAR(fell, 0.0f, 1e-5f);
        }
    }
}

TEST_F(PhysicsBodyTest, ClearedConstraintsAndGravityMakeAHeldBodyFall) {
    // What shattering does to a piece held in place.
    Rigidbody& rb = body({0, 10, 0}, false);
    rb.setConstraints(RigidbodyConstraints::FreezeAll);
    engine.run(30, kDt);
    EXPECT_NEAR(rb.transform().position().y, 10.0f, 1e-5f);
    // Both are changed on a body that has already been simulated as held, so the new settings have
    // to reach it while it is live.
    rb.setUseGravity(true);
    rb.setConstraints(RigidbodyConstraints::None);
    rb.addTorque({0, 40, 0});
    engine.run(30, kDt);
    // Thirty steps of free fall are about 1.27 m, which takes it to roughly 8.73.
    EXPECT_LT(rb.transform().position().y, 9.0f);
    EXPECT_GT(angleBetween(rb.transform().rotation(), Quat::identity()), 1.0f);
}

TEST_F(PhysicsBodyTest, KinematicBodyFollowsItsTransformAndBackToDynamic) {
    Rigidbody& rb = body({0, 5, 0}, true);
    rb.setKinematic(true);
    engine.run(30, kDt);
    EXPECT_NEAR(rb.transform().position().y, 5.0f, 1e-6f);
    rb.transform().setPosition({1, 6, 2});
    engine.run(5, kDt);
    EXPECT_TRUE(near(rb.transform().position(), {1, 6, 2}, 1e-6f));

    rb.setKinematic(false);  // falls from where it was put, starting at rest
    engine.run(1, kDt);
    EXPECT_LT(rb.velocity().y, 0.0f);
    // One step of gravity gives 9.81 / 60 = 0.16 m/s. A larger speed would mean that something was
    // left over from the time as a kinematic body or from the move by hand.
    EXPECT_GT(rb.velocity().y, -0.2f);
    engine.run(30, kDt);
    // The fall starts at y = 6, where the body was put, and 31 steps take it down about 1.35 m, to
    // roughly 4.65.
    EXPECT_LT(rb.transform().position().y, 5.0f);
}

TEST_F(PhysicsBodyTest, BodyStuckAsKinematicDoesNotKickWhatItIsPutBeside) {
    // An axe stops flying, turns kinematic and is placed against a resting piece: the jump to
    // its stick position is not a velocity.
    Rigidbody& axe = body({0, 0, 0});
    axe.setVelocity({0, 0, 10});
    Rigidbody& piece = body({5, 0, 0});
    // The axe flies 5 m along z in this half second and passes nowhere near the piece at x = 5, so
    // the piece is still at rest.
    engine.run(30, kDt);
    axe.setKinematic(true);
    // The move is about 6.7 m; taken as motion within one step it would be some 400 m/s, and the
    // contact would pass that on to the piece. With centres 0.5 apart the faces just meet.
    axe.transform().setPosition({4.5f, 0, 0});  // touching the piece's face
    engine.run(3, kDt);
    EXPECT_LT(piece.velocity().length(), 0.1f);
    EXPECT_TRUE(near(axe.transform().position(), {4.5f, 0, 0}, 1e-6f));
}

TEST_F(PhysicsBodyTest, DynamicBodyMovedByTheGameIsTeleported) {
    Rigidbody& rb = body({0, 0, 0});
    rb.setVelocity({1, 0, 0});
    engine.run(10, kDt);
    rb.transform().setPosition({0, 3, 0});
    engine.run(1, kDt);
    // The step starts from the new position and adds 1 m/s × kDt. The 0.17 m travelled before the
    // move is gone, while the velocity is kept.
    EXPECT_TRUE(near(rb.transform().position(), {kDt, 3, 0}, 1e-4f));
    EXPECT_TRUE(near(rb.velocity(), {1, 0, 0}, 1e-4f));
}

TEST_F(PhysicsBodyTest, TemplateCopiesGetTheirOwnBodiesWithTheFieldValues) {
    Template piece("piece");
    GameObject& root = piece.root();
    auto& trb = root.addComponent<Rigidbody>();
    trb.setMass(3);
    trb.setUseGravity(false);
    trb.setConstraints(RigidbodyConstraints::FreezeRotation);
    root.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    Template held("held");
    auto& hrb = held.root().addComponent<Rigidbody>();
    hrb.setKinematic(true);
    held.root().addComponent<BoxCollider>();

    GameObject& a = scene->instantiate(piece, {0, 0, 0}, Quat::identity());
    GameObject& b = scene->instantiate(piece, {5, 0, 0}, Quat::identity());
    GameObject& k = scene->instantiate(held, {0, 5, 9}, Quat::identity());
    engine.run(1, kDt);
    Rigidbody& ra = *a.getComponent<Rigidbody>();
    Rigidbody& rbb = *b.getComponent<Rigidbody>();
    Rigidbody& rk = *k.getComponent<Rigidbody>();
    // A template only holds field values for its copies; the component inside it is not simulated
    // itself.
    EXPECT_FALSE(trb.hasBody());
    ASSERT_TRUE(ra.hasBody());
    ASSERT_TRUE(rbb.hasBody());
    ASSERT_TRUE(rk.hasBody());
    EXPECT_EQ(ra.mass(), 3.0f);
    EXPECT_FALSE(ra.useGravity());
    EXPECT_EQ(ra.constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(rk.isKinematic());

    ra.addForce({0, 0, 180});  // 180 N on 3 kg for one step: 1 m/s
    // The torque goes to the other copy, so each check also shows that the two do not share a
    // body.
    rbb.addTorque({0, 100, 0});
    engine.run(30, kDt);
    EXPECT_TRUE(near(ra.velocity(), {0, 0, 1}, 1e-3f));
    EXPECT_TRUE(near(rbb.velocity(), {0, 0, 0}, 1e-6f));
    EXPECT_LT(angleBetween(b.transform().rotation(), Quat::identity()), 1e-3f);  // rotation frozen
    EXPECT_TRUE(near(b.transform().position(), {5, 0, 0}, 1e-5f));
    EXPECT_TRUE(near(k.transform().position(), {0, 5, 9}, 1e-6f));  // kinematic: no fall
    // Two copies and the kinematic one; the templates add nothing, and a kinematic body counts
    // like a dynamic one.
    EXPECT_EQ(PhysicsWorld::of(*scene)->bodyCount(), 3);
}

TEST_F(PhysicsBodyTest, BodyWithoutCollidersStillMovesAndFalls) {
    GameObject& o = scene->createObject("axe");
    auto& rb = o.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.setVelocity({0, 0, 5});
    engine.run(60, kDt);
    EXPECT_TRUE(near(o.transform().position(), {0, 0, 5}, 1e-3f));
    // Stops the body first, so that the second half measures a fall from rest.
    rb.setVelocity({});
    rb.setUseGravity(true);
    engine.run(60, kDt);
    // The margin is tight enough to rule out the ideal 4.905 m, so this pins the order of
    // integration: speed first, then position.
    EXPECT_NEAR(o.transform().position().y, -4.987f, 0.01f);  // 1830 steps' worth of g dt²
}

TEST_F(PhysicsBodyTest, RemovedComponentsAndDestroyedObjectsLeaveTheWorld) {
    Rigidbody& rb = body({0, 0, 0});
    GameObject& wall = scene->createObject("wall");
    wall.addComponent<BoxCollider>();
    wall.transform().setPosition({0, 0, 3});
    engine.run(1, kDt);
    PhysicsWorld& world = *PhysicsWorld::of(*scene);
    EXPECT_EQ(world.bodyCount(), 1);
    // Bodies and colliders are counted apart: the wall has a collider but no body, while the box
    // has both.
    EXPECT_EQ(world.colliderCount(), 2);
    // The reference rb is dead after this call; only the object and its collider live on.
    rb.gameObject().removeComponent(rb);  // its collider becomes static
    engine.run(1, kDt);
    EXPECT_EQ(world.bodyCount(), 0);
    EXPECT_EQ(world.colliderCount(), 2);
    scene->destroy(wall);
    engine.run(2, kDt);
    EXPECT_EQ(world.colliderCount(), 1);
}

TEST_F(PhysicsBodyTest, DampingTakesAFractionOfTheSpeedPerSecond) {
    struct Case {
        float linear, angular;
    };
    // Linear and angular values differ within a case, so mixing up the two would show.
    for (Case c : {Case{0, 0}, Case{0.1f, 0.5f}, Case{0.5f, 0.1f}}) {
        SCOPED_TRACE(c.linear);
        scene = &engine.scenes().createEmptyScene("S", 0);
        Rigidbody& rb = body({0, 0, 0});
        rb.setLinearDamping(c.linear);
        rb.setAngularDamping(c.angular);
        rb.setVelocity({4, 0, 0});
        rb.setAngularVelocity({0, 2, 0});
        engine.run(60, kDt);  // one second
        // Each step multiplies the speed by (1 - damping) to the power of kDt, so sixty steps make
        // exactly one factor: 4 m/s at 0.1 becomes 3.6, and 2 rad/s at 0.5 becomes 1.
        EXPECT_NEAR(rb.velocity().x, 4 * (1 - c.linear), 0.01f);
        EXPECT_NEAR(rb.angularVelocity().y, 2 * (1 - c.angular), 0.01f);
    }
}

TEST_F(PhysicsBodyTest, FrictionOfBodyAndFloorDecidesHowFarASlidingBoxGoes) {
    struct Case {
        float bodyFriction, floorFriction;
        float minX, maxX;  // after two seconds of sliding from 3 m/s
    };
    const Case cases[] = {
        {0, 1, 5.9f, 6.1f},     // no friction: it keeps its speed
        {1, 0, 5.9f, 6.1f},     // the product of both sides counts
        {1, 1, 0.35f, 0.6f},    // stops after v² / (2 μ g) = 0.46 m
        {0.5f, 1, 0.8f, 1.1f},  // half the friction, twice the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bodyFriction << " on " << c.floorFriction);
        scene = &engine.scenes().createEmptyScene("S", 0);
        GameObject& floor = scene->createObject("floor");
        floor.transform().setPosition({0, -1, 0});
        auto& ground = floor.addComponent<BoxCollider>();
        // Two units thick and centred at y = -1, so its top is at y = 0 and a box centred at 0.25
        // rests on it without a gap.
        ground.setSize({100, 2, 100});
        ground.setFriction(c.floorFriction);
        Rigidbody& rb = body({0, 0.25f, 0}, true);
        rb.setFriction(c.bodyFriction);
        // Without this, friction at the lower face could tip the box over instead of letting it
        // slide.
        rb.setConstraints(RigidbodyConstraints::FreezeRotation);
        // Settles the box on the floor before it gets its speed, so that friction acts from the
        // start of the slide.
        engine.run(1, kDt);
        rb.setVelocity({3, 0, 0});
        // Two seconds are enough for both stopping cases, which come to rest after about 0.3 s and
        // 0.6 s; without friction the box covers 3 × 2 = 6 m.
        engine.run(120, kDt);
        EXPECT_GT(rb.transform().position().x, c.minX);
        EXPECT_LT(rb.transform().position().x, c.maxX);
    }
}

TEST_F(PhysicsBodyTest, BodyStoppedByAWallStaysWhereItStopped) {
    // Nothing pulls such a body back once it has stopped: the push out of the wall must not
    // leave it any speed. Slow hits end shallow in the wall, fast ones deep.
    struct Case {
        const char* what;
        float speed;
        bool gravity;  // on a frictionless floor, so only the wall holds it
    };
    const Case cases[] = {
        {"creeping", 0.2f, false},       {"slow", 1, false}, {"thrown", 6, false}, {"fast", 20, false},
        {"sliding on a floor", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene = &engine.scenes().createEmptyScene("S", 0);
        GameObject& wall = scene->createObject("wall");
        wall.transform().setPosition({0, 0, 3});
        wall.addComponent<BoxCollider>().setSize({4, 4, 1});  // its face at z = 2.5
        if (c.gravity) {
            GameObject& floor = scene->createObject("floor");
            // The floor's top is at -1.25 + 1 = -0.25, just under the lower face of a box centred
            // at y = 0.
            floor.transform().setPosition({0, -1.25f, 0});
            auto& ground = floor.addComponent<BoxCollider>();
            ground.setSize({10, 2, 10});
            ground.setFriction(0);
        }
        // Reaches the wall 0.4 of a step before the end of step 30, so it ends that step inside.
        Rigidbody& rb = body({0, 0, 2.25f - c.speed * (30 - 0.4f) * kDt}, c.gravity);
        rb.setFriction(0);
        rb.setConstraints(RigidbodyConstraints::FreezeRotation);
        // At 6 m/s the box starts at 2.25 - 2.96 = -0.71 and is 0.06 short of contact after 29
        // steps. Step 30 would carry it 0.1, so 0.04 into the wall; at 20 m/s the same timing
        // gives 0.13.
        rb.setVelocity({0, 0, c.speed});
        engine.run(60, kDt);
        const Vec3 stopped = rb.transform().position();
        EXPECT_NEAR(stopped.z, 2.25f, 0.01f);  // at the wall, at most the slop into it
        // Two more seconds bring out a slow drift: even 0.001 m/s left over would move the box 2
        // mm, twice what the check allows.
        engine.run(120, kDt);
        EXPECT_TRUE(near(rb.transform().position(), stopped, 1e-3f));
        EXPECT_LT(rb.velocity().length(), 1e-3f);
    }
}

TEST_F(PhysicsBodyTest, BodiesOfABuiltSceneExistBeforeItsFirstStep) {
    engine.scenes().setSceneList({"built"});
    Rigidbody* rb = nullptr;
    engine.scenes().setBuilder([&](Scene& s) {
        // body() builds into the fixture's scene, so that has to point at the scene being loaded
        // before the call.
        scene = &s;
        rb = &body({0, 2, 0});
        return true;
    });
    engine.scenes().loadScene("built");
    // Carries out the requested load without running a frame, so the checks below see the scene
    // before any physics step.
    engine.scenes().applyPending();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->hasBody());
    EXPECT_EQ(PhysicsWorld::of(*scene)->bodyCount(), 1);
    rb->setVelocity({0, 0, 6});  // reaches the simulated body at once
    engine.run(30, kDt);
    // 6 m/s for 30 steps is 3 m, so the velocity set before the first step was kept in full.
    EXPECT_TRUE(near(rb->transform().position(), {0, 2, 3}, 1e-3f));
}

}  // namespace
