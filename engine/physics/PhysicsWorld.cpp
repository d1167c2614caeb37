// PhysicsWorld: Bullet's discrete dynamics world behind one scene, with the bookkeeping that
// keeps bodies, colliders and transforms in step and turns contacts into enter events.
#include <algorithm>
#include <chrono>
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

using namespace physics_detail;

namespace {

// Collision filter groups: statics never pair with statics.
constexpr int kBodyGroup = 1 << 6;
constexpr int kStaticGroup = 1 << 7;
constexpr float kMinHalfExtent = 0.001f;  // a flat box still has some thickness
constexpr float kMaxMargin = 0.04f;       // Bullet's default margin, kept inside the box

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool isTriggerObject(const btCollisionObject* o) {
    return !o->hasContactResponse();
}

// Trigger pairs are left out of Bullet's own narrowphase (they never push anything); the
// world tests them after the step, at the poses the step ended with, so an overlap is
// reported on the step it begins instead of one step late.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (isTriggerObject(a) || isTriggerObject(b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

Vec3 absScaled(const Vec3& s, const Vec3& v) {
    return {std::fabs(s.x * v.x), std::fabs(s.y * v.y), std::fabs(s.z * v.z)};
}

// A world point in the parent's frame. A parent frame without shear (the usual case) is
// inverted by its columns; otherwise through the full matrix.
Vec3 toLocal(const Transform& parent, const Vec3& world) {
    const Mat4& m = parent.localToWorld();
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    const float l0 = dot(c0, c0), l1 = dot(c1, c1), l2 = dot(c2, c2);
    const float skew = std::fabs(dot(c0, c1)) + std::fabs(dot(c1, c2)) + std::fabs(dot(c0, c2));
    if (skew > 1e-6f * (l0 + l1 + l2) || l0 < 1e-12f || l1 < 1e-12f || l2 < 1e-12f)
        return parent.inverseTransformPoint(world);
    const Vec3 d = world - Vec3{m.m[12], m.m[13], m.m[14]};
    return {dot(c0, d) / l0, dot(c1, d) / l1, dot(c2, d) / l2};
}

int depthOf(const GameObject& o) {
    int d = 0;
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) ++d;
    return d;
}

// Pair key: both collider ids and the kind, so a pair that changes kind is a new contact.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b, bool trigger) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 33) | (static_cast<std::uint64_t>(b) << 1) | (trigger ? 1u : 0u);
}

bool nearlyEqual(const Vec3& a, const Vec3& b) {
    constexpr float eps = 1e-5f;
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

bool samePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar eps = 1e-5f;
    return (a.getOrigin() - b.getOrigin()).length2() <= eps * eps &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1) <= eps;
}

}  // namespace

btVector3 physics_detail::linearFactor(RigidbodyConstraints c) {
    return {hasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

btVector3 physics_detail::angularFactor(RigidbodyConstraints c) {
    return {hasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            hasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

struct PhysicsWorld::Impl {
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

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<BodyRecord*> writeOrder;  // bodies, parents before children
    bool orderDirty = true;
    bool membershipDirty = true;  // a body came or went: colliders look up their body again
    std::uint32_t nextId = 1;
    std::vector<Touch> touching, previous;  // sorted by key
    std::vector<Event> events;
    btManifoldArray scratchManifolds;

    Impl() {
        dispatcher.setNearCallback(nearCallback);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Push bodies out of penetration by position alone, so a stopped body does not drift back.
        world.getSolverInfo().m_splitImpulse = true;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    }

    // --- registration --------------------------------------------------------------------

    void add(Rigidbody& rb, PhysicsWorld& owner) {
        auto rec = std::make_unique<BodyRecord>();
        rec->rb = &rb;
        rb.world_ = &owner;
        rb.record_ = rec.get();
        bodies.push_back(std::move(rec));
        membershipDirty = orderDirty = true;
    }

    void add(BoxCollider& col, PhysicsWorld& owner) {
        auto rec = std::make_unique<ColliderRecord>();
        rec->collider = &col;
        rec->id = nextId++;
        col.world_ = &owner;
        col.record_ = rec.get();
        colliders.push_back(std::move(rec));
    }

    void forget(Rigidbody& rb) {
        BodyRecord* b = rb.record_;
        rb.world_ = nullptr;
        rb.record_ = nullptr;
        rb.body_ = nullptr;
        if (!b) return;
        takeOut(*b);
        for (ColliderRecord* c : b->parts) {
            c->body = nullptr;
            c->resolved = false;
            c->live = false;
        }
        std::erase(writeOrder, b);
        eraseRecord(bodies, b);
        membershipDirty = orderDirty = true;
    }

    void forget(BoxCollider& col) {
        ColliderRecord* c = col.record_;
        col.world_ = nullptr;
        col.record_ = nullptr;
        if (!c) return;
        if (c->body) detach(*c);
        removeObject(*c);
        eraseRecord(colliders, c);
    }

    template <class R>
    static void eraseRecord(std::vector<std::unique_ptr<R>>& list, R* r) {
        auto it = std::find_if(list.begin(), list.end(), [r](const std::unique_ptr<R>& p) { return p.get() == r; });
        if (it == list.end()) return;
        std::swap(*it, list.back());
        list.pop_back();
    }

    // --- Bullet objects ------------------------------------------------------------------

    void removeObject(ColliderRecord& c) {
        if (c.object && c.objectInWorld) world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
    }

    /// Takes a body (and the triggers riding on it) out of the simulation until rebuilt.
    void takeOut(BodyRecord& b) {
        if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
        for (ColliderRecord* r : b.riders) removeObject(*r);
        b.shapeDirty = true;
    }

    /// Takes a collider out of its body; the body is rebuilt without it before the next step.
    void detach(ColliderRecord& c) {
        BodyRecord& b = *c.body;
        takeOut(b);  // its shape holds this collider's box
        std::erase(b.parts, &c);
        std::erase(b.primary, &c);
        std::erase(b.riders, &c);
        c.body = nullptr;
    }

    static void makeBox(ColliderRecord& c) {
        const BoxCollider& col = *c.collider;
        c.center = col.center();
        c.size = col.size();
        c.worldScale = col.gameObject().transform().lossyScale();
        Vec3 half = absScaled(c.worldScale, c.size) * 0.5f;
        half = {std::max(half.x, kMinHalfExtent), std::max(half.y, kMinHalfExtent), std::max(half.z, kMinHalfExtent)};
        c.shape = std::make_unique<btBoxShape>(toBt(half));
        float smallest = std::min({half.x, half.y, half.z});
        c.shape->setMargin(std::min(kMaxMargin, smallest * 0.25f));
    }

    /// Pose of a collider's box relative to its body's object (scale applied to the offset).
    static btTransform localPose(const ColliderRecord& c, const GameObject& bodyObj) {
        const Transform& t = c.collider->gameObject().transform();
        Vec3 offset = scale(t.lossyScale(), c.collider->center());
        if (&t == &bodyObj.transform()) return btTransform(btQuaternion::getIdentity(), toBt(offset));
        btTransform body = poseOf(bodyObj.transform());
        btTransform world(toBt(t.rotation()), toBt(t.position() + t.rotation() * offset));
        return body.inverse() * world;
    }

    static btTransform staticPose(const ColliderRecord& c) {
        const Transform& t = c.collider->gameObject().transform();
        Vec3 offset = scale(t.lossyScale(), c.collider->center());
        return btTransform(toBt(t.rotation()), toBt(t.position() + t.rotation() * offset));
    }

    static bool wantsLive(const BoxCollider& col) { return col.enabled && col.gameObject().activeInHierarchy(); }

    void rebuildStatic(ColliderRecord& c) {
        removeObject(c);
        c.live = wantsLive(*c.collider);
        c.trigger = c.collider->isTrigger();
        if (!c.live) return;
        makeBox(c);
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserPointer(&c);
            c.object->setUserIndex(kOwnerCollider);
        }
        c.object->setCollisionShape(c.shape.get());
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        c.object->setWorldTransform(staticPose(c));
        world.addCollisionObject(c.object.get(), kStaticGroup, kBodyGroup);
        c.objectInWorld = true;
    }

    static btVector3 inertiaFor(const BodyRecord& b, btScalar mass) {
        btVector3 inertia(0, 0, 0);
        if (b.primary.empty())
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube: a body with no colliders still turns
        else
            b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        return inertia;
    }

    /// (Re)makes a body's shape and puts it into the simulation with its field values.
    void build(BodyRecord& b) {
        takeOut(b);
        Rigidbody& rb = *b.rb;
        GameObject& obj = rb.gameObject();
        b.primary.clear();
        b.riders.clear();
        std::vector<ColliderRecord*> solids, triggers;
        for (ColliderRecord* c : b.parts) {
            c->live = wantsLive(*c->collider);
            c->trigger = c->collider->isTrigger();
            c->version = c->collider->gameObject().transform().version();
            if (!c->live) continue;
            makeBox(*c);
            c->local = localPose(*c, obj);
            (c->trigger ? triggers : solids).push_back(c);
        }
        b.primary = solids.empty() ? triggers : solids;
        if (!solids.empty()) b.riders = triggers;

        btCollisionShape* shape = nullptr;
        b.ownShape.reset();  // nothing in the world uses it now
        if (b.primary.empty()) {
            b.ownShape = std::make_unique<btEmptyShape>();
            shape = b.ownShape.get();
        } else if (b.primary.size() == 1 && samePose(b.primary[0]->local, btTransform::getIdentity())) {
            shape = b.primary[0]->shape.get();
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.primary.size()));
            for (ColliderRecord* c : b.primary) compound->addChildShape(c->local, c->shape.get());
            shape = compound.get();
            b.ownShape = std::move(compound);
        }

        const bool fresh = !b.body;
        if (fresh) {
            btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, shape);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(kOwnerBody);
            b.body->setWorldTransform(poseOf(obj.transform()));
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            b.version = obj.transform().version();
            rb.body_ = b.body.get();
        } else {
            b.body->setCollisionShape(shape);
        }
        btRigidBody& body = *b.body;

        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                      btCollisionObject::CF_STATIC_OBJECT);
        if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.setCollisionFlags(flags);
        if (rb.kinematic_) {
            // Velocity comes from its moves from here on, not from where it flew from.
            if (!b.kinematicBuilt) body.setInterpolationWorldTransform(body.getWorldTransform());
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setMassProps(rb.mass_, inertiaFor(b, rb.mass_));
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
            if (fresh || b.kinematicBuilt) {
                // A new body starts with its stored velocity; one leaving kinematic starts at rest.
                body.setLinearVelocity(fresh ? toBt(rb.velocity_) : btVector3(0, 0, 0));
                body.setAngularVelocity(fresh ? toBt(rb.angularVelocity_) : btVector3(0, 0, 0));
            }
        }
        body.updateInertiaTensor();
        b.kinematicBuilt = rb.kinematic_;

        // Continuous detection for fast solid bodies, so thin walls are not passed through.
        float smallest = 0;
        for (ColliderRecord* c : solids) {
            btVector3 h = c->shape->getHalfExtentsWithMargin();
            float m = static_cast<float>(std::min({h.x(), h.y(), h.z()}));
            smallest = smallest == 0 ? m : std::min(smallest, m);
        }
        body.setCcdMotionThreshold(rb.kinematic_ ? 0 : smallest);
        body.setCcdSweptSphereRadius(smallest * 0.9f);

        if (b.primary.empty())
            world.addRigidBody(&body, 0, 0);  // simulated, touches nothing
        else
            world.addRigidBody(&body, kBodyGroup, kBodyGroup | kStaticGroup);
        b.inWorld = true;
        applySettings(b);  // after adding: adding overwrites the body's gravity

        for (ColliderRecord* r : b.riders) {
            if (!r->object) {
                r->object = std::make_unique<btCollisionObject>();
                r->object->setUserPointer(r);
                r->object->setUserIndex(kOwnerCollider);
            }
            r->object->setCollisionShape(r->shape.get());
            r->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
            r->object->forceActivationState(DISABLE_DEACTIVATION);
            r->object->setWorldTransform(body.getWorldTransform() * r->local);
            world.addCollisionObject(r->object.get(), kBodyGroup, kBodyGroup | kStaticGroup);
            r->objectInWorld = true;
        }
        b.shapeDirty = false;
    }

    /// Mass, gravity and constraints of a body that is built; a kinematic switch needs a rebuild.
    void applySettings(BodyRecord& b) {
        if (!b.body) return;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (!b.inWorld || rb.kinematic_ != b.kinematicBuilt) {
            b.shapeDirty = true;  // applied when built, before the next step
            return;
        }
        if (!rb.kinematic_) {
            body.setMassProps(rb.mass_, inertiaFor(b, rb.mass_));
            body.updateInertiaTensor();
        }
        if (rb.useGravity_) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        btVector3 lf = linearFactor(rb.constraints_);
        btVector3 af = angularFactor(rb.constraints_);
        body.setLinearFactor(lf);
        body.setAngularFactor(af);
        // Factors stop forces, not velocity: a newly frozen axis stops moving now.
        body.setLinearVelocity(body.getLinearVelocity() * lf);
        body.setAngularVelocity(body.getAngularVelocity() * af);
        if (!rb.kinematic_) body.activate(true);
    }

    // --- before the step: what the game changed ------------------------------------------

    BodyRecord* ownerOf(const GameObject& obj) const {
        Rigidbody* rb = obj.getComponentInParent<Rigidbody>();
        return rb ? rb->record_ : nullptr;
    }

    void refreshCollider(ColliderRecord& c) {
        const BoxCollider& col = *c.collider;
        const Transform& t = col.gameObject().transform();
        const unsigned version = t.version();
        const bool moved = version != c.version;
        if (!c.resolved || moved || membershipDirty) {
            BodyRecord* owner = ownerOf(col.gameObject());
            c.resolved = true;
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
        const bool changed = wantsLive(col) != c.live || col.isTrigger() != c.trigger ||
                             (c.live && (!nearlyEqual(col.center(), c.center) || !nearlyEqual(col.size(), c.size)));
        if (c.body) {
            if (changed) {
                c.body->shapeDirty = true;
            } else if (moved && c.live && !c.body->shapeDirty) {
                // A part moved against its body (or the body's object was scaled).
                if (!nearlyEqual(t.lossyScale(), c.worldScale) ||
                    !samePose(localPose(c, c.body->rb->gameObject()), c.local))
                    c.body->shapeDirty = true;
            }
        } else if (changed || (c.live && !nearlyEqual(t.lossyScale(), c.worldScale))) {
            rebuildStatic(c);
        } else if (moved && c.live) {
            c.object->setWorldTransform(staticPose(c));
            world.updateSingleAabb(c.object.get());
        }
        c.version = version;
    }

    void placeRiders(BodyRecord& b) {
        for (ColliderRecord* r : b.riders) r->object->setWorldTransform(b.body->getWorldTransform() * r->local);
    }

    void refreshBody(BodyRecord& b) {
        Rigidbody& rb = *b.rb;
        GameObject& obj = rb.gameObject();
        if (!obj.activeInHierarchy()) {
            if (b.inWorld) takeOut(b);
            rb.force_ = {};
            rb.torque_ = {};
            return;
        }
        const unsigned version = obj.transform().version();
        if (version != b.version) {
            // The game (or a parent) moved the object: the body goes where the transform is.
            // A kinematic body gets its velocity from the move, so it pushes what it meets.
            btTransform pose = poseOf(obj.transform());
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

    void prepare() {
        for (auto& c : colliders) refreshCollider(*c);
        membershipDirty = false;
        for (auto& b : bodies) refreshBody(*b);
    }

    // --- after the step: poses out, contacts in ------------------------------------------

    void writePoses() {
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
        for (BodyRecord* b : writeOrder) {
            if (!b->inWorld || b->kinematicBuilt || !b->body->isActive()) continue;
            const btTransform& pose = b->body->getWorldTransform();
            Transform& t = b->rb->gameObject().transform();
            Vec3 p = fromBt(pose.getOrigin());
            Quat r = fromBt(pose.getRotation());
            if (const Transform* parent = t.parent()) {
                t.setLocalPosition(toLocal(*parent, p));
                t.setLocalRotation(parent->rotation().inverse() * r);
            } else {
                t.setLocalPosition(p);
                t.setLocalRotation(r);
            }
            placeRiders(*b);
        }
        // Versions read after all writes, so only the game's own moves count as moves.
        for (BodyRecord* b : writeOrder) {
            if (!b->inWorld || b->kinematicBuilt) continue;
            b->version = b->rb->gameObject().transform().version();
            for (ColliderRecord* c : b->parts) c->version = c->collider->gameObject().transform().version();
        }
    }

    static bool sameBody(const btCollisionObject* a, const btCollisionObject* b) {
        auto bodyOf = [](const btCollisionObject* o) -> const void* {
            if (o->getUserIndex() == kOwnerBody) return o->getUserPointer();
            auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
            return c->body;  // nullptr for a static collider
        };
        const void* ba = bodyOf(a);
        return ba && ba == bodyOf(b);
    }

    static bool aabbsOverlap(const btCollisionObject* a, const btCollisionObject* b) {
        btVector3 minA, maxA, minB, maxB;
        a->getCollisionShape()->getAabb(a->getWorldTransform(), minA, maxA);
        b->getCollisionShape()->getAabb(b->getWorldTransform(), minB, maxB);
        return TestAabbAgainstAabb2(minA, maxA, minB, maxB);
    }

    void testTriggerPairs() {
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (!isTriggerObject(a) && !isTriggerObject(b)) continue;
            if (sameBody(a, b)) continue;
            if (!aabbsOverlap(a, b)) {
                // The broadphase's boxes are swept and padded; apart now means no overlap, and
                // no points left over from an earlier step.
                if (pair.m_algorithm) {
                    scratchManifolds.resize(0);
                    pair.m_algorithm->getAllContactManifolds(scratchManifolds);
                    for (int k = 0; k < scratchManifolds.size(); ++k) scratchManifolds[k]->clearManifold();
                }
                continue;
            }
            btCollisionDispatcher::defaultNearCallback(pair, dispatcher, world.getDispatchInfo());
        }
    }

    static ColliderRecord* colliderOf(const btCollisionObject* o, int childIndex) {
        if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderRecord*>(o->getUserPointer());
        auto* b = static_cast<BodyRecord*>(o->getUserPointer());
        if (b->primary.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(b->primary.size())) return b->primary.front();
        return b->primary[static_cast<std::size_t>(childIndex)];
    }

    static bool isDynamicBody(const ColliderRecord* c) { return c->body && !c->body->kinematicBuilt; }

    void collectTouches() {
        touching.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            const bool trigger = isTriggerObject(o0) || isTriggerObject(o1);
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                if (trigger && pt.getDistance() >= 0) continue;  // near, not overlapping
                ColliderRecord* a = colliderOf(o0, pt.m_index0);
                ColliderRecord* b = colliderOf(o1, pt.m_index1);
                if (!a || !b || a == b) continue;
                if (!trigger && !isDynamicBody(a) && !isDynamicBody(b)) continue;
                touching.push_back({pairKey(a->id, b->id, trigger), a, b});
            }
        }
        std::sort(touching.begin(), touching.end());
        touching.erase(std::unique(touching.begin(), touching.end(),
                                   [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                       touching.end());
    }

    /// Pairs touching now that were not touching after the previous step.
    void gatherEnters() {
        events.clear();
        auto prev = previous.begin();
        for (const Touch& t : touching) {
            while (prev != previous.end() && prev->key < t.key) ++prev;
            if (prev != previous.end() && prev->key == t.key) continue;
            BoxCollider& ca = *t.a->collider;
            BoxCollider& cb = *t.b->collider;
            events.push_back({ObjectRef(&ca.gameObject()), ObjectRef(&cb.gameObject()), ca.weakSelf(), cb.weakSelf(),
                              (t.key & 1u) != 0});
        }
        std::swap(previous, touching);
    }

    static bool canHear(const ObjectRef& self, const Weak<BoxCollider>& col, const ObjectRef& other,
                        const Weak<BoxCollider>& otherCol, bool trigger) {
        GameObject* s = self.get();
        GameObject* o = other.get();
        BoxCollider* c = col.get();
        BoxCollider* oc = otherCol.get();
        if (!s || !o || !c || !oc || !s->activeInHierarchy() || !o->activeInHierarchy() || !c->enabled || !oc->enabled)
            return false;
        // A pair whose trigger was turned solid mid-dispatch (or the other way) is over.
        return trigger == (c->isTrigger() || oc->isTrigger());
    }

    std::uint64_t deliver(const ObjectRef& self, const Weak<BoxCollider>& col, const ObjectRef& other,
                          const Weak<BoxCollider>& otherCol, bool trigger) {
        std::uint64_t sent = 0;
        if (!canHear(self, col, other, otherCol, trigger)) return sent;
        GameObject& s = *self.get();
        GameObject& o = *other.get();
        const std::size_t count = s.components().size();  // components added by a handler wait
        for (std::size_t i = 0; i < count && i < s.components().size(); ++i) {
            Component* c = s.components()[i].get();
            if (c->removed()) continue;
            if (trigger)
                c->OnTriggerEnter(o);
            else
                c->OnCollisionEnter(o);
            ++sent;
            if (!canHear(self, col, other, otherCol, trigger)) break;
        }
        return sent;
    }

    std::uint64_t dispatch() {
        std::uint64_t sent = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            sent += deliver(e.a, e.colA, e.b, e.colB, e.trigger);
            sent += deliver(e.b, e.colB, e.a, e.colA, e.trigger);
        }
        events.clear();  // drops the handles
        return sent;
    }
};

// --- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>()) {
    scene.forEachObject([this](GameObject& o) {
        if (o.destroyed()) return;
        for (auto& c : o.components())
            if (!c->removed()) onComponentAdded(*c);
    });
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (none in a scene's normal end) stop pointing at it.
    for (auto& b : impl_->bodies) {
        impl_->takeOut(*b);
        b->rb->world_ = nullptr;
        b->rb->record_ = nullptr;
        b->rb->body_ = nullptr;
    }
    for (auto& c : impl_->colliders) {
        impl_->removeObject(*c);
        c->collider->world_ = nullptr;
        c->collider->record_ = nullptr;
    }
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies) impl_->applySettings(*b);
}

void PhysicsWorld::fixedStep(Scene& /*scene*/, float dt) {
    Impl& w = *impl_;
    const auto start = Clock::now();
    w.prepare();
    const auto simStart = Clock::now();
    w.world.stepSimulation(dt, 0, dt);
    const auto simEnd = Clock::now();
    w.writePoses();
    const auto testStart = Clock::now();
    w.testTriggerPairs();
    stats_.triggerTestSeconds += seconds(Clock::now() - testStart);
    w.collectTouches();
    w.gatherEnters();
    stats_.events += w.dispatch();
    ++stats_.steps;
    stats_.simulationSeconds += seconds(simEnd - simStart);
    stats_.totalSeconds += seconds(Clock::now() - start);  // includes the handlers the events ran
}

void PhysicsWorld::onObjectDestroyed(GameObject& obj) {
    for (auto& c : obj.components()) {
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->world_ == this) impl_->forget(*rb);
        if (auto* col = dynamic_cast<BoxCollider*>(c.get()); col && col->world_ == this) impl_->forget(*col);
    }
}

void PhysicsWorld::onComponentAdded(Component& c) {
    if (auto* rb = dynamic_cast<Rigidbody*>(&c); rb && !rb->world_) impl_->add(*rb, *this);
    if (auto* col = dynamic_cast<BoxCollider*>(&c); col && !col->world_) impl_->add(*col, *this);
}

void PhysicsWorld::onComponentRemoved(Component& c) {
    if (auto* rb = dynamic_cast<Rigidbody*>(&c); rb && rb->world_ == this) impl_->forget(*rb);
    if (auto* col = dynamic_cast<BoxCollider*>(&c); col && col->world_ == this) impl_->forget(*col);
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (auto& c : impl_->colliders) n += c->live ? 1 : 0;
    return n;
}

void PhysicsWorld::forget(Rigidbody& rb) {
    impl_->forget(rb);
}
void PhysicsWorld::forget(BoxCollider& col) {
    impl_->forget(col);
}

void PhysicsWorld::applySettings(Rigidbody& rb) {
    if (rb.record_) impl_->applySettings(*rb.record_);
}

void installPhysics(Engine& engine) {
    auto add = [](Scene& s) {
        if (!PhysicsWorld::of(s)) s.addSystem<PhysicsWorld>(s);
    };
    engine.scenes().addSceneHook(add);
    if (Scene* s = engine.scene()) add(*s);
}

}  // namespace eng
