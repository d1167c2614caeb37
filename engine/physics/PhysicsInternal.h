#pragma once
// Inside the physics layer only (include from engine/physics .cpp files): the Bullet types
// and the world's bookkeeping behind Rigidbody, BoxCollider and PhysicsWorld.
//
// PhysicsWorld::Impl is defined across the files named after the steps of a fixed step:
//   PhysicsBodies.cpp  bodies and colliders and their Bullet objects (registration, build)
//   PhysicsSync.cpp    poses and changes in before the step, poses out after it
//   PhysicsEvents.cpp  trigger tests, contacts and the enter events sent to components
//   PhysicsWorld.cpp   the facade: the world's operations in the order a step runs them
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>
#include "engine/core/ObjectRef.h"
#include "engine/physics/Physics.h"

namespace eng::physics_detail {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}

/// 1 on axes the body may move along (about), 0 on frozen ones.
btVector3 linearFactor(RigidbodyConstraints c);
btVector3 angularFactor(RigidbodyConstraints c);

/// What a Bullet collision object's user pointer points at (its user index says which).
enum OwnerKind : int { kOwnerBody = 1, kOwnerCollider = 2 };

struct BodyRecord;

struct ColliderRecord {
    std::size_t slot = 0;  ///< its index in the world's list, so it leaves in O(1)
    BoxCollider* collider = nullptr;
    const Transform* transform = nullptr;            // its object's, kept so a step's reads skip the component
    std::uint32_t id = 0;                            // never reused, so pair keys of gone colliders never match
    BodyRecord* body = nullptr;                      // the body it is part of; nullptr: static
    bool resolved = false;                           // `body` looked up since the collider appeared
    const Transform* parent = nullptr;               // its object's parent when `body` was looked up
    int depth = 0;                                   // and that object's ancestors then
    bool live = false;                               // in the simulation as last built
    bool trigger = false;                            // as last built
    unsigned version = 0;                            // its object's transform version when last read
    Vec3 center{}, size{}, worldScale{};             // as last built
    btTransform local = btTransform::getIdentity();  // pose in its body's frame
    std::unique_ptr<btBoxShape> shape;
    /// Own collision object: a static collider, or a trigger riding on a body with solid parts.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
};

struct BodyRecord {
    std::size_t slot = 0;  ///< its index in the world's list, so it leaves in O(1)
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;  // its object's, kept so a step's reads skip the component
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty shape, when not a part's box
    std::vector<ColliderRecord*> parts;          // every collider resolved to this body
    std::vector<ColliderRecord*> primary;        // live parts in the body's shape, by child index
    std::vector<ColliderRecord*> riders;         // live trigger parts with objects of their own
    unsigned version = 0;                        // object's transform version when last read
    int depth = 0;                               // ancestors of its object, for write order
    bool inWorld = false;
    bool shapeDirty = true;  // rebuild before the next step
    bool kinematicBuilt = false;
    float ccdHalfExtent = 0;  // world units: its solid parts' thinnest half extent; 0: none
};

// Collision filter groups: statics never pair with statics.
constexpr int kBodyGroup = 1 << 6;
constexpr int kStaticGroup = 1 << 7;

using Clock = std::chrono::steady_clock;
inline double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

/// A trigger's collision object answers no contact.
inline bool isTriggerObject(const btCollisionObject* o) {
    return !o->hasContactResponse();
}

inline btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

/// Ancestors of an object.
int depthOf(const GameObject& o);
/// Equal within 1e-5 on each axis.
bool nearlyEqual(const Vec3& a, const Vec3& b);
/// Same origin and rotation within 1e-5.
bool samePose(const btTransform& a, const btTransform& b);

/// Keeps Bullet's narrowphase off trigger pairs; the world tests those after the step.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

/// Bullet's sequential impulse solver with a cheaper position pass (split impulse): it visits
/// only the contact rows that push bodies apart, and in each iteration only those not settled yet.
class ContactSolver final : public btSequentialImpulseConstraintSolver {
public:
    void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                       btPersistentManifold** manifolds, int numManifolds,
                                                       btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info,
                                                       btIDebugDraw* debugDrawer) override;

private:
    btAlignedObjectArray<const btSolverConstraint*> pushRows_;
};

/// Bullet's world, except that a fast body is swept (continuous detection) only in a step in
/// which its path comes near a static or kinematic box thin enough for it to pass through.
/// Bullet sweeps every body over its motion threshold twice a step (for a contact ahead, and
/// to stop it at what it meets): debris falling onto a thick floor far from anything thin
/// cost about a sixth of a step at 3000 pieces.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

private:
    struct Obstacle {
        btVector3 min, max;
        btScalar thickness;
    };
    /// Switches off the sweep of each fast body that meets nothing thin this step, until
    /// restoreSweeps.
    void skipNeedlessSweeps(btScalar timeStep);
    void restoreSweeps();
    void gatherObstacles();

    std::vector<Obstacle> obstacles_;
    bool obstaclesRead_ = false;  // in this step
    std::vector<std::pair<btRigidBody*, btScalar>> skipped_;
};

}  // namespace eng::physics_detail

namespace eng {

struct PhysicsWorld::Impl {
    /// Bullet's pools of contact manifolds and collision algorithms, made (and written
    /// through) up front: its default of 4096 of each is 4.4 MB that a level never uses.
    /// Past the pool, Bullet allocates each one on the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    using BodyRecord = physics_detail::BodyRecord;
    using ColliderRecord = physics_detail::ColliderRecord;

    struct Touch {
        std::uint64_t key;
        ColliderRecord* a;
        ColliderRecord* b;
        bool operator<(const Touch& o) const { return key < o.key; }
    };
    struct Event {
        ObjectRef a, b;
        Weak<BoxCollider> colA, colB;
        bool trigger;
    };

    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    physics_detail::ContactSolver solver;
    physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<BodyRecord*> writeOrder;  // bodies, parents before children
    bool orderDirty = true;
    bool membershipDirty = true;  // a body came or went: colliders look up their body again
    std::uint32_t nextId = 1;
    std::vector<Touch> touching, previous;  // sorted by key
    std::vector<Event> events;
    btManifoldArray scratchManifolds;
    /// What one pass (prepare, writePoses) read of the last parent it met: siblings under one
    /// parent (the pieces of a turning disc, debris under its spawner) read it once a pass.
    struct ParentCache {
        const Transform* parent = nullptr;
        unsigned version = 0;
        bool hasActive = false, active = false;  // its object active in the hierarchy
        bool hasRotation = false;
        Quat rotation{};  // world rotation
        bool hasScale = false;
        Vec3 scale{};  // lossy scale
        bool hasMatrix = false;
        Mat4 matrix{};  // localToWorld
        bool hasFrame = false, sheared = false;
        Vec3 c0{}, c1{}, c2{}, origin{};  // localToWorld's columns
        float l0 = 0, l1 = 0, l2 = 0;     // and their squared lengths
    };
    ParentCache parentCache;
    /// World units: the thinnest full extent of any solid static or kinematic box seen so far
    /// (it only shrinks, so a body never loses the detection it needs); infinite: none yet.
    float thinnestObstacle = std::numeric_limits<float>::infinity();

    Impl();

    // --- registration (PhysicsBodies.cpp) ------------------------------------------------
    void add(Rigidbody& rb, PhysicsWorld& owner);
    void add(BoxCollider& col, PhysicsWorld& owner);
    void forget(Rigidbody& rb);
    void forget(BoxCollider& col);

    // --- Bullet objects (PhysicsBodies.cpp) ----------------------------------------------
    void removeObject(ColliderRecord& c);
    /// Takes a body (and the triggers riding on it) out of the simulation until rebuilt.
    void takeOut(BodyRecord& b);
    /// Takes a collider out of its body; the body is rebuilt without it before the next step.
    void detach(ColliderRecord& c);
    void rebuildStatic(ColliderRecord& c);
    /// (Re)makes a body's shape and puts it into the simulation with its field values.
    void build(BodyRecord& b);
    /// Mass, gravity and constraints of a body that is built; a kinematic switch needs a rebuild.
    void applySettings(BodyRecord& b);

    // Steps of build, in order.
    /// Reads the live parts' boxes and poses; returns the solid ones.
    static std::vector<ColliderRecord*> gatherParts(BodyRecord& b);
    /// The body's collision shape from its primary parts.
    static btCollisionShape* makeShape(BodyRecord& b);
    /// Creates the Bullet body on its first build, or gives it the new shape; true when created.
    static bool createOrReshape(BodyRecord& b, btCollisionShape* shape);
    static void setMotionType(BodyRecord& b, bool solid, bool fresh);
    void setContinuousCollision(BodyRecord& b, const std::vector<ColliderRecord*>& solids);
    /// The motion threshold of a body's continuous detection, from its size and the world's
    /// thinnest obstacle.
    void applyContinuousCollision(BodyRecord& b) const;
    /// A solid box that does not move by physics (static or kinematic): the thinnest of them
    /// decides which bodies are fast enough to pass through something.
    void noteObstacle(const ColliderRecord& c);
    void addRiders(BodyRecord& b);

    static void makeBox(ColliderRecord& c);
    /// Pose of a collider's box relative to its body's object (scale applied to the offset).
    static btTransform localPose(const ColliderRecord& c, const GameObject& bodyObj);
    static btTransform staticPose(const ColliderRecord& c);
    static bool wantsLive(const BoxCollider& col);
    static btVector3 inertiaFor(const BodyRecord& b, btScalar mass);

    // --- before the step: what the game changed (PhysicsSync.cpp) ------------------------
    void prepare();
    void refreshCollider(ColliderRecord& c);
    void refreshBody(BodyRecord& b);
    void placeRiders(BodyRecord& b);
    BodyRecord* ownerOf(const GameObject& obj) const;

    // Per-parent reads through parentCache, the same values the Transform gives.
    ParentCache& parentOf(const Transform& t);
    bool activeOf(const GameObject& obj);
    Quat parentRotation(const Transform& parent);
    Quat rotationOf(const Transform& t);
    Vec3 lossyScaleOf(const Transform& t);
    btTransform worldPose(const Transform& t);
    /// A world point in the parent's frame.
    Vec3 toLocal(const Transform& parent, const Vec3& world);

    // --- after the step: poses out (PhysicsSync.cpp) -------------------------------------
    void writePoses();

    // --- after the step: contacts in, events out (PhysicsEvents.cpp) ---------------------
    void testTriggerPairs();
    void collectTouches();
    /// Pairs touching now that were not touching after the previous step.
    void gatherEnters();
    /// Sends the gathered events; returns how many component calls were made.
    std::uint64_t dispatch();
};

}  // namespace eng
