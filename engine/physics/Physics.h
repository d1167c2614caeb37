#pragma once
// The physics layer: one PhysicsWorld (Bullet) per scene, stepped by the engine's fixed-step
// loop, with trigger and contact enter events sent to the components of the objects involved.
//
// After each fixed step:
//   - a collider that begins to overlap a trigger calls OnTriggerEnter(other object) on the
//     components of its own object, and the trigger's object gets the same about it;
//   - two solid colliders, at least one on a dynamic (not kinematic) body, that begin to
//     touch call OnCollisionEnter(other object) on both objects' components.
// The object that hears is the one carrying the collider (not a body's object above it).
// A pair reports once when it begins and again only after it has ended. Only components of
// active objects hear; an object destroyed or deactivated (or a collider disabled) during the
// dispatch gets no further events of that step, and no event names an object that is
// destroyed or inactive (or a collider disabled) by then.
//
// How it maps onto Bullet (one btDiscreteDynamicsWorld per scene, stepped with
// stepSimulation(dt, 0, dt) so forces act exactly one step):
//   - a Rigidbody is one btRigidBody whose origin (and centre of mass) is its object's origin;
//     its shape is its solid colliders (a compound when there are several or one is offset),
//     or, with no solid one, its triggers (the body is then a trigger itself); triggers of a
//     body that also has solid colliders ride along as objects of their own;
//   - a collider with no body at or above it is a static object;
//   - trigger pairs skip Bullet's narrowphase inside the step and are tested right after it,
//     at the poses the step ended with; solid contacts are those Bullet's solver met (found
//     at the step's start poses, so a touch may report one step after it began). A trigger
//     riding on a solid body is not swept by the broadphase: very fast, it may report a step
//     late too;
//   - a solid body fast enough to pass through the thinnest solid static or kinematic box in
//     one step (further than its own thinnest extent plus that box's) uses continuous
//     detection on such steps; slower ones are caught by the discrete test;
//   - bodies and colliders present when the scene is built are created then, not in its
//     first step.
// Before each step the world reads what the game changed (moved, re-parented or scaled
// objects, switched colliders, activation) from transform versions and flags, so nothing
// walks the scene per step.
#include <cstdint>
#include <memory>
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

class Engine;

class PhysicsWorld : public Scene::System {
public:
    /// Takes in the bodies and colliders already in the scene.
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of a scene; nullptr when physics is not installed there.
    static PhysicsWorld* of(const Scene& scene) { return scene.system<PhysicsWorld>(); }

    /// World units per second squared; default (0, -9.81, 0).
    [[nodiscard]] Vec3 gravity() const;
    void setGravity(Vec3 g);

    /// One simulation step of `dt` seconds: game-side changes go in, Bullet steps once,
    /// poses come out, enter events go to the components.
    void fixedStep(Scene& scene, float dt) override;
    /// Creates the bodies and colliders the builder made, so the first step does not.
    void onSceneBuilt(Scene& scene) override;
    void onObjectDestroyed(GameObject& obj) override;
    void onComponentAdded(Component& c) override;
    void onComponentRemoved(Component& c) override;

    /// Time spent, summed over all steps so far (for the benchmark and the log).
    struct Stats {
        std::uint64_t steps = 0;
        double simulationSeconds = 0;  ///< inside Bullet's stepSimulation
        double totalSeconds = 0;       ///< the whole fixedStep: simulation, sync and events
        /// Narrowphase of trigger pairs, which Bullet would run inside its step; the world runs
        /// it after the step instead, at the step's end poses (part of totalSeconds).
        double triggerTestSeconds = 0;
        std::uint64_t events = 0;  ///< enter events delivered to components
    };
    [[nodiscard]] const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

    /// Keeps colliders on layers `a` and `b` (GameObject::layer, 0 to 31) from ever pairing,
    /// or lets them pair again; for every world, from the next time a body or collider
    /// enters one. Elements that never need to meet skip the pair test altogether: many of
    /// them standing together would otherwise cost a test for every two of them.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    [[nodiscard]] static bool layersCollide(int a, int b);

    /// Bodies and colliders taking part in the simulation now.
    [[nodiscard]] int bodyCount() const;
    [[nodiscard]] int colliderCount() const;

private:
    friend class Rigidbody;
    friend class BoxCollider;
    struct Impl;
    void forget(Rigidbody& rb);
    void forget(BoxCollider& col);
    void applySettings(Rigidbody& rb);

    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

/// Gives every scene made from now on a PhysicsWorld, and the active scene too if it has none.
void installPhysics(Engine& engine);

}  // namespace eng
