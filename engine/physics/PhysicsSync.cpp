// Pose sync around the step: before it, what the game changed (moves, re-parenting, scale,
// switched colliders, activation, forces) goes into Bullet; after it, poses come out.
#include <algorithm>
#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

using namespace physics_detail;

int physics_detail::depthOf(const GameObject& o) {
    int d = 0;
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) ++d;
    return d;
}

bool physics_detail::nearlyEqual(const Vec3& a, const Vec3& b) {
    constexpr float eps = 1e-5f;
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

bool physics_detail::samePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar eps = 1e-5f;
    return (a.getOrigin() - b.getOrigin()).length2() <= eps * eps &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1) <= eps;
}

// --- per-parent reads --------------------------------------------------------------------------

PhysicsWorld::Impl::ParentCache& PhysicsWorld::Impl::parentOf(const Transform& parent) {
    ParentCache& p = parentCache;
    if (p.parent != &parent || p.version != parent.version()) p = ParentCache{&parent, parent.version()};
    return p;
}

bool PhysicsWorld::Impl::activeOf(const GameObject& obj) {
    if (!obj.activeSelf()) return false;
    const Transform* parent = obj.transform().parent();
    if (!parent) return true;
    ParentCache& p = parentOf(*parent);
    if (!p.hasActive) {
        p.active = parent->gameObject().activeInHierarchy();
        p.hasActive = true;
    }
    return p.active;
}

Quat PhysicsWorld::Impl::parentRotation(const Transform& parent) {
    ParentCache& p = parentOf(parent);
    if (!p.hasRotation) {
        p.rotation = parent.rotation();
        p.hasRotation = true;
    }
    return p.rotation;
}

Quat PhysicsWorld::Impl::rotationOf(const Transform& t) {
    const Transform* parent = t.parent();
    return parent ? (parentRotation(*parent) * t.localRotation()).normalized() : t.localRotation();
}

Vec3 PhysicsWorld::Impl::lossyScaleOf(const Transform& t) {
    const Transform* parent = t.parent();
    if (!parent) return t.localScale();
    ParentCache& p = parentOf(*parent);
    if (!p.hasScale) {
        p.scale = parent->lossyScale();
        p.hasScale = true;
    }
    return scale(p.scale, t.localScale());
}

// The position through the parent's matrix, which siblings share: the object's own matrix
// is left for whoever draws it.
btTransform PhysicsWorld::Impl::worldPose(const Transform& t) {
    const Transform* parent = t.parent();
    if (!parent) return btTransform(toBt(t.localRotation()), toBt(t.localPosition()));
    ParentCache& p = parentOf(*parent);
    if (!p.hasMatrix) {
        p.matrix = parent->localToWorld();
        p.hasMatrix = true;
    }
    return btTransform(toBt(rotationOf(t)), toBt(p.matrix.transformPoint(t.localPosition())));
}

// A parent frame without shear (the usual case) is inverted by its columns; otherwise through
// the full matrix.
Vec3 PhysicsWorld::Impl::toLocal(const Transform& parent, const Vec3& world) {
    ParentCache& p = parentOf(parent);
    if (!p.hasFrame) {
        const Mat4& m = parent.localToWorld();
        p.c0 = {m.m[0], m.m[1], m.m[2]};
        p.c1 = {m.m[4], m.m[5], m.m[6]};
        p.c2 = {m.m[8], m.m[9], m.m[10]};
        p.origin = {m.m[12], m.m[13], m.m[14]};
        p.l0 = dot(p.c0, p.c0);
        p.l1 = dot(p.c1, p.c1);
        p.l2 = dot(p.c2, p.c2);
        const float skew = std::fabs(dot(p.c0, p.c1)) + std::fabs(dot(p.c1, p.c2)) + std::fabs(dot(p.c0, p.c2));
        p.sheared = skew > 1e-6f * (p.l0 + p.l1 + p.l2) || p.l0 < 1e-12f || p.l1 < 1e-12f || p.l2 < 1e-12f;
        p.hasFrame = true;
    }
    if (p.sheared) return parent.inverseTransformPoint(world);
    const Vec3 d = world - p.origin;
    return {dot(p.c0, d) / p.l0, dot(p.c1, d) / p.l1, dot(p.c2, d) / p.l2};
}

// --- before the step: what the game changed --------------------------------------------------

void PhysicsWorld::Impl::prepare() {
    parentCache = {};  // the game may have switched objects on or off since the last pass
    for (auto& c : colliders) refreshCollider(*c);
    membershipDirty = false;
    for (auto& b : bodies) refreshBody(*b);
}

PhysicsWorld::Impl::BodyRecord* PhysicsWorld::Impl::ownerOf(const GameObject& obj) const {
    Rigidbody* rb = obj.getComponentInParent<Rigidbody>();
    return rb ? rb->record_ : nullptr;
}

void PhysicsWorld::Impl::refreshCollider(ColliderRecord& c) {
    const BoxCollider& col = *c.collider;
    const Transform& t = *c.transform;
    const unsigned version = t.version();
    const bool moved = version != c.version;
    // The body it belongs to changes only when bodies come or go or its place in the
    // hierarchy does; a plain move (every step, for parts carried by a turning parent) keeps it.
    const bool regrouped = moved && (t.parent() != c.parent || depthOf(col.gameObject()) != c.depth);
    if (!c.resolved || regrouped || membershipDirty) {
        BodyRecord* owner = ownerOf(col.gameObject());
        c.resolved = true;
        c.parent = t.parent();
        c.depth = depthOf(col.gameObject());
        if (owner != c.body) {
            if (c.body)
                detach(c);
            else
                removeObject(c);
            c.body = owner;
            c.live = false;
            if (owner) {
                owner->parts.push_back(&c);
                owner->shapeDirty = true;
            }
        }
    }
    const bool changed = (col.isEnabled() && activeOf(col.gameObject())) != c.live || col.isTrigger() != c.trigger ||
                         (c.live && (!nearlyEqual(col.center(), c.center) || !nearlyEqual(col.size(), c.size)));
    if (c.body) {
        if (changed) {
            c.body->shapeDirty = true;
        } else if (moved && c.live && !c.body->shapeDirty) {
            // A part moved against its body (or the body's object was scaled); one on the
            // body's own object moves with it and can only have been scaled.
            const bool ownObject = &col.gameObject() == &c.body->rb->gameObject();
            if (!nearlyEqual(lossyScaleOf(t), c.worldScale) ||
                (!ownObject && !samePose(localPose(c, c.body->rb->gameObject()), c.local)))
                c.body->shapeDirty = true;
        }
    } else if (changed || (c.live && !nearlyEqual(lossyScaleOf(t), c.worldScale))) {
        rebuildStatic(c);
    } else if (moved && c.live) {
        c.object->setWorldTransform(staticPose(c));
        world.updateSingleAabb(c.object.get());
    }
    c.version = version;
}

void PhysicsWorld::Impl::placeRiders(BodyRecord& b) {
    for (ColliderRecord* r : b.riders) r->object->setWorldTransform(b.body->getWorldTransform() * r->local);
}

void PhysicsWorld::Impl::refreshBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    GameObject& obj = rb.gameObject();
    if (!activeOf(obj)) {
        if (b.inWorld) takeOut(b);
        rb.force_ = {};
        rb.torque_ = {};
        return;
    }
    const unsigned version = obj.transform().version();
    if (version != b.version) {
        // The game (or a parent) moved the object: the body goes where the transform is.
        // A kinematic body gets its velocity from the move, so it pushes what it meets.
        btTransform pose = worldPose(obj.transform());
        if (b.body) {
            b.body->setWorldTransform(pose);
            if (!rb.kinematic_) {
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
            }
        }
        b.version = version;
        if (depthOf(obj) != b.depth) orderDirty = true;  // re-parented: parents write first
    }
    if (b.shapeDirty || !b.inWorld) build(b);
    placeRiders(b);
    if (!rb.kinematic_ && (rb.force_ != Vec3{} || rb.torque_ != Vec3{})) {
        b.body->applyCentralForce(toBt(rb.force_));
        b.body->applyTorque(toBt(rb.torque_));
        b.body->activate(true);
    }
    rb.force_ = {};
    rb.torque_ = {};
}

// --- after the step: poses out ---------------------------------------------------------------

void PhysicsWorld::Impl::writePoses() {
    parentCache = {};
    if (orderDirty) {
        writeOrder.clear();
        for (auto& b : bodies) {
            b->depth = depthOf(b->rb->gameObject());
            writeOrder.push_back(b.get());
        }
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
        orderDirty = false;
    }
    // Parents are written before their children, and a write moves only the object's own
    // subtree: each body's versions are read right after its own write (or after its parent's,
    // for one that did not move), so only the game's own moves count as moves.
    for (BodyRecord* b : writeOrder) {
        if (!b->inWorld || b->kinematicBuilt) continue;
        Transform& t = *b->transform;
        if (b->body->isActive()) {
            const btTransform& pose = b->body->getWorldTransform();
            const Vec3 p = fromBt(pose.getOrigin());
            const Quat r = fromBt(pose.getRotation());
            if (const Transform* parent = t.parent())
                t.setLocalPositionAndRotation(toLocal(*parent, p), parentRotation(*parent).inverse() * r);
            else
                t.setLocalPositionAndRotation(p, r);
            placeRiders(*b);
        }
        b->version = t.version();
        for (ColliderRecord* c : b->parts) c->version = c->transform->version();
    }
}

}  // namespace eng
