// The world's bodies and colliders: registering and forgetting them, and building their Bullet
// objects (a body's shape, motion type, continuous detection and riding triggers; statics).
#include <algorithm>
#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

using namespace physics_detail;

namespace {

constexpr float kMinHalfExtent = 0.001f;  // world units: a flat box still has some thickness
constexpr float kMaxMargin = 0.04f;       // world units: Bullet's default margin, kept inside the box

// Fabs lets a mirrored object work: scale (-2, 1, 1) with size (1, 1, 1) gives (2, 1, 1), where a
// negative extent would make no valid box.
Vec3 absScaled(const Vec3& s, const Vec3& v) {
    return {std::fabs(s.x * v.x), std::fabs(s.y * v.y), std::fabs(s.z * v.z)};
}

// Constant-time removal: the last record moves into the freed slot and its `slot` is corrected, so
// the order of the list is not kept. The record is destroyed by the pop, and `r` dangles
// afterwards. A record whose slot does not lead back to it is left alone.
template <class R>
void eraseRecord(std::vector<std::unique_ptr<R>>& list, R* r) {
    // By its slot: a scene of thousands of bodies ending would otherwise search for each.
    if (r->slot >= list.size() || list[r->slot].get() != r) return;
    std::swap(list[r->slot], list.back());
    list[r->slot]->slot = r->slot;
    list.pop_back();
}

}  // namespace

// Bullet multiplies forces and impulses by these per axis: 0 locks the axis, 1 leaves it free.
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

// --- registration ----------------------------------------------------------------------------

void PhysicsWorld::Impl::add(Rigidbody& rb, PhysicsWorld& owner) {
    // Records are held by unique_ptr so their addresses stay put when the list grows or is
    // reordered; the component and Bullet's user pointers both keep raw pointers to them. No
    // Bullet object is made here, that waits for `build`.
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->transform = &rb.gameObject().transform();
    rb.world_ = &owner;
    rb.record_ = rec.get();
    rec->slot = bodies.size();
    bodies.push_back(std::move(rec));
    membershipDirty = orderDirty = true;
}

void PhysicsWorld::Impl::add(BoxCollider& col, PhysicsWorld& owner) {
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &col;
    rec->transform = &col.gameObject().transform();
    // Ids come from a counter and identify the collider in the event code's pair keys, which a
    // slot could not do because slots change on removal.
    rec->id = nextId++;
    col.world_ = &owner;
    col.record_ = rec.get();
    rec->slot = colliders.size();
    colliders.push_back(std::move(rec));
}

// The component's handles are cleared first, even when it has no record. The Bullet body must
// leave the world before its record is destroyed, since the world holds only a raw pointer to it.
void PhysicsWorld::Impl::forget(Rigidbody& rb) {
    BodyRecord* b = rb.record_;
    rb.world_ = nullptr;
    rb.record_ = nullptr;
    rb.body_ = nullptr;
    if (!b) return;
    takeOut(*b);
    // The colliders outlive the body, so they drop their pointer to the record about to go and are
    // marked unresolved.
    for (ColliderRecord* c : b->parts) {
        c->body = nullptr;
        c->resolved = false;
        c->live = false;
    }
    writeOrder.clear();  // made again from the bodies before the next use (orderDirty)
    eraseRecord(bodies, b);
    membershipDirty = orderDirty = true;
}

void PhysicsWorld::Impl::forget(BoxCollider& col) {
    ColliderRecord* c = col.record_;
    col.world_ = nullptr;
    col.record_ = nullptr;
    if (!c) return;
    // A collider in a body may be inside that body's compound, so the body is taken out before the
    // box dies with its record. `removeObject` then covers a static collider's own object.
    if (c->body) detach(*c);
    removeObject(*c);
    eraseRecord(colliders, c);
}

// --- Bullet objects --------------------------------------------------------------------------

void PhysicsWorld::Impl::removeObject(ColliderRecord& c) {
    if (c.object && c.objectInWorld) world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
}

// Removes the body and its riding triggers from the world but keeps the Bullet objects, so
// velocity survives until `build` puts them back. The inWorld flags make a second call harmless,
// which matters because `build`, `detach` and `forget` can follow one another.
void PhysicsWorld::Impl::takeOut(BodyRecord& b) {
    if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (ColliderRecord* r : b.riders) removeObject(*r);
    b.shapeDirty = true;
}

// Needs `c.body` set. The erasures come after `takeOut`, which walks the riders: a rider erased
// first would keep its object in the world.
void PhysicsWorld::Impl::detach(ColliderRecord& c) {
    BodyRecord& b = *c.body;
    takeOut(b);  // its shape holds this collider's box
    std::erase(b.parts, &c);
    std::erase(b.primary, &c);
    std::erase(b.riders, &c);
    c.body = nullptr;
}

// Replaces the shape and frees the old one, so whatever used it must already be out of the world.
// The centre, size and scale it was built from are stored with it.
void PhysicsWorld::Impl::makeBox(ColliderRecord& c) {
    const BoxCollider& col = *c.collider;
    c.center = col.center();
    c.size = col.size();
    c.worldScale = col.gameObject().transform().lossyScale();
    Vec3 half = absScaled(c.worldScale, c.size) * 0.5f;
    // Scale (2, 1, 1) and size (1, 1, 0) give half extents (1, 0.5, 0); the flat axis is raised to
    // 0.001.
    half = {std::max(half.x, kMinHalfExtent), std::max(half.y, kMinHalfExtent), std::max(half.z, kMinHalfExtent)};
    c.shape = std::make_unique<btBoxShape>(toBt(half));
    float smallest = std::min({half.x, half.y, half.z});
    // A quarter of the thinnest half extent at most: a unit cube gets the full 0.04 (0.125 would
    // be allowed), a half extent of 0.001 gets 0.00025.
    c.shape->setMargin(std::min(kMaxMargin, smallest * 0.25f));
}

// The collider's pose seen from the body. With both unrotated, the body at (10, 0, 0), the
// collider's object at (12, 0, 0), scale 2 and centre (0, 1, 0), the offset is (0, 2, 0) and the
// result (2, 2, 0).
btTransform PhysicsWorld::Impl::localPose(const ColliderRecord& c, const GameObject& bodyObj) {
    const Transform& t = c.collider->gameObject().transform();
    Vec3 offset = scale(t.lossyScale(), c.collider->center());
    // On the body's own object the rotation is exactly identity, free of the rounding an inverse
    // would bring, so `makeShape` can recognise a centred box.
    if (&t == &bodyObj.transform()) return btTransform(btQuaternion::getIdentity(), toBt(offset));
    btTransform body = poseOf(bodyObj.transform());
    btTransform world(toBt(t.rotation()), toBt(t.position() + t.rotation() * offset));
    return body.inverse() * world;
}

btTransform PhysicsWorld::Impl::staticPose(const ColliderRecord& c) {
    const Transform& t = c.collider->gameObject().transform();
    Vec3 offset = scale(t.lossyScale(), c.collider->center());
    return btTransform(toBt(t.rotation()), toBt(t.position() + t.rotation() * offset));
}

bool PhysicsWorld::Impl::wantsLive(const BoxCollider& col) {
    return col.isEnabled() && col.gameObject().activeInHierarchy();
}

// Takes the object out, then puts it back only if the collider is live. The Bullet object is made
// once and reused, while the box is made anew.
void PhysicsWorld::Impl::rebuildStatic(ColliderRecord& c) {
    removeObject(c);
    c.live = wantsLive(*c.collider);
    c.trigger = c.collider->isTrigger();
    if (!c.live) return;
    makeBox(c);
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c);
        // The user index tells readers which record type the user pointer leads to; the casts in
        // `gatherObstacles` and in the event code depend on it.
        c.object->setUserIndex(kOwnerCollider);
    }
    c.object->setCollisionShape(c.shape.get());
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    c.object->setFriction(c.collider->friction());
    // Needs the shape from `makeBox`. Triggers stop nothing, so they do not count as obstacles.
    if (!c.trigger) noteObstacle(c);
    // Set before adding, because Bullet computes the broadphase bounds from this transform when
    // the object enters.
    c.object->setWorldTransform(staticPose(c));
    c.object->setUserIndex2(c.collider->gameObject().layer);
    // The mask names bodies only, so static colliders do not ask for pairs with each other.
    world.addCollisionObject(c.object.get(), kStaticGroup, kBodyGroup);
    c.objectInWorld = true;
}

// Reads the shape from the body, so the new shape must be set first. Without colliders a body of
// mass 6 gets inertia 1 about each axis; zero would make Bullet treat it as unable to turn.
btVector3 PhysicsWorld::Impl::inertiaFor(const BodyRecord& b, btScalar mass) {
    btVector3 inertia(0, 0, 0);
    if (b.primary.empty())
        inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube: a body with no colliders still turns
    else
        b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    return inertia;
}

// --- building a body -------------------------------------------------------------------------

void PhysicsWorld::Impl::build(BodyRecord& b) {
    // The order matters: out of the world first, because the next steps free the old boxes and
    // compound; then shape, motion type and sweep settings, which Bullet should see when the body
    // is added; settings and riders last, as they need the body in the world or its pose.
    takeOut(b);
    const std::vector<ColliderRecord*> solids = gatherParts(b);
    const bool fresh = createOrReshape(b, makeShape(b));
    setMotionType(b, !solids.empty(), fresh);
    setContinuousCollision(b, solids);
    b.body->setUserIndex2(b.rb->gameObject().layer);
    if (b.primary.empty())
        world.addRigidBody(b.body.get(), 0, 0);  // simulated, touches nothing
    else
        world.addRigidBody(b.body.get(), kBodyGroup, kBodyGroup | kStaticGroup);
    // Set before `applySettings`, which would otherwise only mark the body dirty and return.
    b.inWorld = true;
    applySettings(b);  // after adding: adding overwrites the body's gravity
    addRiders(b);
    b.shapeDirty = false;
}

// Sorts the live parts into those that form the body's shape (`primary`) and triggers with objects
// of their own (`riders`). Two solids and a trigger give two primaries and one rider; a lone
// trigger becomes the primary, with no riders. Returns the solids, so an empty result means the
// body must not push.
std::vector<PhysicsWorld::Impl::ColliderRecord*> PhysicsWorld::Impl::gatherParts(BodyRecord& b) {
    const GameObject& obj = b.rb->gameObject();
    b.primary.clear();
    b.riders.clear();
    std::vector<ColliderRecord*> solids, triggers;
    for (ColliderRecord* c : b.parts) {
        c->live = wantsLive(*c->collider);
        c->trigger = c->collider->isTrigger();
        // Noted before the live check, so a switched-off part also has its current transform
        // version on record.
        c->version = c->collider->gameObject().transform().version();
        if (!c->live) continue;
        makeBox(*c);
        c->local = localPose(*c, obj);
        (c->trigger ? triggers : solids).push_back(c);
    }
    b.primary = solids.empty() ? triggers : solids;
    if (!solids.empty()) b.riders = triggers;
    return solids;
}

// Children are added in the order of `primary`; the event code turns a contact's child index
// straight into an index of that list, so the two must stay in step. The compound only points to
// the boxes, which their collider records own.
btCollisionShape* PhysicsWorld::Impl::makeShape(BodyRecord& b) {
    b.ownShape.reset();  // nothing in the world uses it now
    if (b.primary.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        return b.ownShape.get();
    }
    // One centred box serves as the body's shape directly, which spares a compound; its contacts
    // then carry no child index.
    if (b.primary.size() == 1 && samePose(b.primary[0]->local, btTransform::getIdentity()))
        return b.primary[0]->shape.get();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.primary.size()));
    for (ColliderRecord* c : b.primary) compound->addChildShape(c->local, c->shape.get());
    btCollisionShape* shape = compound.get();
    b.ownShape = std::move(compound);
    return shape;
}

// An existing body only swaps its shape and keeps its pose and velocity. Returns true for a new
// one, so `setMotionType` knows to give it the stored velocities.
bool PhysicsWorld::Impl::createOrReshape(BodyRecord& b, btCollisionShape* shape) {
    if (b.body) {
        b.body->setCollisionShape(shape);
        return false;
    }
    Rigidbody& rb = *b.rb;
    const Transform& t = rb.gameObject().transform();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, shape);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kOwnerBody);
    b.body->setWorldTransform(poseOf(t));
    // Bullet derives a kinematic body's velocity from the change since this transform. Left at the
    // origin, a body created at (100, 0, 0) would seem to have moved 100 units in its first step.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.version = t.version();
    rb.body_ = b.body.get();
    return true;
}

void PhysicsWorld::Impl::setMotionType(BodyRecord& b, bool solid, bool fresh) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Bits from the previous build are cleared first, so a body that stopped being kinematic or
    // gained a solid part does not keep them; other flags stay.
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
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
        // Forced, because Bullet's plain setter does not leave DISABLE_DEACTIVATION, the state a
        // kinematic build sets.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        // A dynamic body that was merely reshaped skips this and flies on unchanged.
        if (fresh || b.kinematicBuilt) {
            // A new body starts with its stored velocity; one leaving kinematic starts at rest.
            body.setLinearVelocity(fresh ? toBt(rb.velocity_) : btVector3(0, 0, 0));
            body.setAngularVelocity(fresh ? toBt(rb.angularVelocity_) : btVector3(0, 0, 0));
        }
    }
    body.updateInertiaTensor();
    // Updated last: the checks above need the mode of the previous build.
    b.kinematicBuilt = rb.kinematic_;
}

// Continuous detection only for a body that can pass through something within one step: one
// that moves further than its own thinnest extent plus the thinnest obstacle. Anything slower
// still overlaps what it meets at the step's end, where the discrete test finds it; Bullet's
// sweep for every fast body cost about a fifth of a step of flying debris.
void PhysicsWorld::Impl::setContinuousCollision(BodyRecord& b, const std::vector<ColliderRecord*>& solids) {
    // Zero stands for "no solid part" and turns continuous detection off. Half extents (0.5, 0.1,
    // 0.5) and (0.2, 0.3, 0.2) give 0.1.
    float smallest = 0;
    for (ColliderRecord* c : solids) {
        btVector3 h = c->shape->getHalfExtentsWithMargin();
        float m = static_cast<float>(std::min({h.x(), h.y(), h.z()}));
        smallest = smallest == 0 ? m : std::min(smallest, m);
    }
    b.ccdHalfExtent = smallest;
    // A kinematic body's solid boxes are things others can pass through, so they may lower
    // `thinnestObstacle` too.
    if (b.rb->kinematic_)
        for (ColliderRecord* c : solids) noteObstacle(*c);
    applyContinuousCollision(b);
}

void PhysicsWorld::Impl::applyContinuousCollision(BodyRecord& b) const {
    // `thinnestObstacle` is infinite until a solid static or kinematic box is noted; with nothing
    // to pass through, the threshold is 0, which is Bullet's "off".
    const bool needed = !b.rb->kinematic_ && b.ccdHalfExtent > 0 && std::isfinite(thinnestObstacle);
    // A half extent of 0.1 and a thinnest obstacle of 0.2 give a threshold of 0.4 units per step.
    // The swept sphere's radius is then 0.09, just inside the box.
    b.body->setCcdMotionThreshold(needed ? 2 * b.ccdHalfExtent + thinnestObstacle : 0);
    b.body->setCcdSweptSphereRadius(b.ccdHalfExtent * 0.9f);
}

// --- which fast bodies are swept ----------------------------------------------------------

void physics_detail::DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    obstaclesRead_ = false;  // the first of a step's two sweeps: kinematic boxes have moved since
    // Bullet's own sweep runs between the two calls and passes over bodies whose threshold is 0
    // for the moment; `restoreSweeps` must follow, or they would stay unswept in later steps.
    skipNeedlessSweeps(timeStep);
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    restoreSweeps();
}

void physics_detail::DynamicsWorld::integrateTransforms(btScalar timeStep) {
    // Decided again, since the solver has changed velocities since the first sweep; the obstacle
    // list of that sweep is reused.
    skipNeedlessSweeps(timeStep);
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    restoreSweeps();
}

void physics_detail::DynamicsWorld::gatherObstacles() {
    obstacles_.clear();
    obstaclesRead_ = true;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        const btCollisionObject* o = m_collisionObjects[i];
        // Dynamic bodies and triggers are left out, riders among them.
        if (!o->isStaticOrKinematicObject() || !o->hasContactResponse()) continue;
        btScalar thickness = 0;  // not one of ours: counted as thin
        if (o->getUserIndex() == kOwnerCollider) {
            const auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
            const btVector3 h = c->shape->getHalfExtentsWithMargin();
            thickness = 2 * std::min({h.x(), h.y(), h.z()});
        } else if (o->getUserIndex() == kOwnerBody) {
            const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
            if (b->ccdHalfExtent <= 0) continue;  // no solid part
            thickness = 2 * b->ccdHalfExtent;
        }
        Obstacle ob{};
        o->getCollisionShape()->getAabb(o->getWorldTransform(), ob.min, ob.max);
        ob.thickness = thickness;
        obstacles_.push_back(ob);
    }
}

// `applyContinuousCollision` uses one threshold for the thinnest obstacle anywhere. Here each body
// beyond it is checked against the obstacles near its path, and its sweep is switched off for this
// call if it can pass through none of them.
void physics_detail::DynamicsWorld::skipNeedlessSweeps(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const btScalar threshold2 = body->getCcdSquareMotionThreshold();
        if (threshold2 == 0 || !body->isActive() || body->isStaticOrKinematicObject()) continue;
        // Bullet moves the origin by the linear velocity over the step, and sweeps the body
        // when that is further than its threshold.
        const btVector3 motion = body->getLinearVelocity() * timeStep;
        const btScalar motion2 = motion.length2();
        // The same comparison Bullet makes; written negated, it also skips a body whose velocity
        // is not a number.
        if (!(threshold2 < motion2)) continue;
        // Gathered only once a body is fast enough to need it, so a slow scene does not pay for
        // the list.
        if (!obstaclesRead_) gatherObstacles();
        // Everywhere the body can be during the step: a sphere about its origin that holds its
        // bounds in any turn, from where it is to where it goes.
        const btTransform& pose = body->getWorldTransform();
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(pose, lo, hi);
        const btVector3& from = pose.getOrigin();
        // Distance from the origin to the middle of the bounds, plus half their diagonal. For a
        // centred unit cube that is about 0.87, so a motion of (3, 0, 0) from the origin covers x
        // from -0.87 to 3.87.
        const btScalar reach = ((lo + hi) * 0.5f - from).length() + (hi - lo).length() * 0.5f;
        const btVector3 to = from + motion;
        btVector3 pathMin = from, pathMax = from;
        pathMin.setMin(to);
        pathMax.setMax(to);
        pathMin -= btVector3(reach, reach, reach);
        pathMax += btVector3(reach, reach, reach);
        const auto* record =
            body->getUserIndex() == kOwnerBody ? static_cast<const BodyRecord*>(body->getUserPointer()) : nullptr;
        const btScalar own = record ? 2 * record->ccdHalfExtent : 0;
        bool needed = false;
        for (const Obstacle& ob : obstacles_) {
            // A body 0.2 thick with a 0.05 obstacle somewhere has threshold 0.25. Moving 0.28 it
            // exceeds that, yet beside a wall 0.1 thick (0.2 + 0.1 = 0.3) it needs no sweep.
            const btScalar passes = own + ob.thickness;  // further than this in a step goes through
            if (motion2 > passes * passes && TestAabbAgainstAabb2(pathMin, pathMax, ob.min, ob.max)) {
                needed = true;
                break;
            }
        }
        if (needed) continue;
        skipped_.emplace_back(body, body->getCcdMotionThreshold());
        body->setCcdMotionThreshold(0);
    }
}

void physics_detail::DynamicsWorld::restoreSweeps() {
    for (auto [body, threshold] : skipped_) body->setCcdMotionThreshold(threshold);
    skipped_.clear();
}

// Needs the collider's shape. The thickness only ever goes down here, and only a new minimum makes
// the walk over the bodies, whose thresholds all contain it.
void PhysicsWorld::Impl::noteObstacle(const ColliderRecord& c) {
    const btVector3 h = c.shape->getHalfExtentsWithMargin();
    const float thickness = 2 * static_cast<float>(std::min({h.x(), h.y(), h.z()}));
    if (!(thickness < thinnestObstacle)) return;
    thinnestObstacle = thickness;
    for (auto& b : bodies)
        if (b->body) applyContinuousCollision(*b);
}

void PhysicsWorld::Impl::addRiders(BodyRecord& b) {
    for (ColliderRecord* r : b.riders) {
        if (!r->object) {
            r->object = std::make_unique<btCollisionObject>();
            r->object->setUserPointer(r);
            r->object->setUserIndex(kOwnerCollider);
        }
        r->object->setCollisionShape(r->shape.get());
        r->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Kept awake because Bullet skips a pair when both objects sleep; a rider on a resting
        // body must still be tested.
        r->object->forceActivationState(DISABLE_DEACTIVATION);
        r->object->setWorldTransform(b.body->getWorldTransform() * r->local);
        r->object->setUserIndex2(r->collider->gameObject().layer);
        // In the body group, so it meets statics and other bodies; pairs with its own body are
        // dropped by `sameBody` in the event code.
        world.addCollisionObject(r->object.get(), kBodyGroup, kBodyGroup | kStaticGroup);
        r->objectInWorld = true;
    }
}

void PhysicsWorld::Impl::applySettings(BodyRecord& b) {
    if (!b.body) return;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // A change of kinematic state needs new flags, mass and activation from `setMotionType`, so it
    // is left to a rebuild rather than patched here.
    if (!b.inWorld || rb.kinematic_ != b.kinematicBuilt) {
        b.shapeDirty = true;  // applied when built, before the next step
        return;
    }
    // A kinematic body keeps the zero mass it was built with.
    if (!rb.kinematic_) {
        body.setMassProps(rb.mass_, inertiaFor(b, rb.mass_));
        body.updateInertiaTensor();
    }
    // The flag also keeps Bullet's world from overwriting the body's gravity when it is added or
    // the world's gravity changes. Mass is set before this because Bullet stores gravity as a
    // force: mass 2 at -9.81 is kept as -19.62.
    if (rb.useGravity_) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(rb.linearDamping_, rb.angularDamping_);
    body.setFriction(rb.friction_);
    btVector3 lf = linearFactor(rb.constraints_);
    btVector3 af = angularFactor(rb.constraints_);
    body.setLinearFactor(lf);
    body.setAngularFactor(af);
    // Factors stop forces, not velocity: a newly frozen axis stops moving now.
    body.setLinearVelocity(body.getLinearVelocity() * lf);
    body.setAngularVelocity(body.getAngularVelocity() * af);
    // A sleeping body would not react to its new settings until something touched it.
    if (!rb.kinematic_) body.activate(true);
}

}  // namespace eng
