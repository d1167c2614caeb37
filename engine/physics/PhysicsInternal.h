#pragma once
// Inside the physics layer only (include from engine/physics .cpp files): the Bullet types
// and the world's bookkeeping behind Rigidbody, BoxCollider and PhysicsWorld.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <memory>
#include <vector>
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
    BoxCollider* collider = nullptr;
    std::uint32_t id = 0;                            // never reused, so pair keys of gone colliders never match
    BodyRecord* body = nullptr;                      // the body it is part of; nullptr: static
    bool resolved = false;                           // `body` looked up since the collider appeared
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
    Rigidbody* rb = nullptr;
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
};

}  // namespace eng::physics_detail
