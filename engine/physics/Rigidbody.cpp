/*
 * Keeps a body's settings and motion values on the component and hands them to the physics world
 * once it has joined one. Setting changes are stored first, then passed to applySettings, which
 * does nothing while the component has no record. Velocities are read from the Bullet body when
 * there is one, else from the fields. Forces and torques only add up here until refreshBody
 * applies and clears them before the step.
 */
#include "engine/physics/Rigidbody.h"
#include <algorithm>
#include <string>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace eng {

using namespace physics_detail;

namespace {
// Zeroes the frozen axes: (3, 4, 5) with Y frozen, factor (1, 0, 1), gives (3, 0, 5).
Vec3 masked(const Vec3& v, const btVector3& factor) {
    return fromBt(toBt(v) * factor);
}
}  // namespace

// Reads velocities through the getters, so a copy of a simulated body starts with its current
// motion. Pending forces and the world links are not copied.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other),
      mass_(other.mass_),
      linearDamping_(other.linearDamping_),
      angularDamping_(other.angularDamping_),
      friction_(other.friction_),
      useGravity_(other.useGravity_),
      kinematic_(other.kinematic_),
      constraints_(other.constraints_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

Rigidbody::~Rigidbody() {
    if (world_) world_->forget(*this);
}

Vec3 Rigidbody::velocity() const {
    return body_ ? fromBt(body_->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = masked(v, linearFactor(constraints_));
    if (body_ && !kinematic_) {
        body_->setLinearVelocity(toBt(velocity_));
        // Wakes a sleeping body, which would otherwise not move with its new velocity.
        body_->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? fromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = masked(w, angularFactor(constraints_));
    if (body_ && !kinematic_) {
        body_->setAngularVelocity(toBt(angularVelocity_));
        body_->activate(true);
    }
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    if (world_) world_->applySettings(*this);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    velocity_ = masked(velocity_, linearFactor(c));
    angularVelocity_ = masked(angularVelocity_, angularFactor(c));
    if (world_) world_->applySettings(*this);
}

void Rigidbody::setKinematic(bool on) {
    kinematic_ = on;
    if (world_) world_->applySettings(*this);
}

void Rigidbody::setMass(float kg) {
    // Written as a negation so that NaN is refused too.
    if (!(kg > 0)) {
        Log::warning("Rigidbody mass must be above 0; kept " + std::to_string(mass_));
        return;
    }
    mass_ = kg;
    if (world_) world_->applySettings(*this);
}

void Rigidbody::setLinearDamping(float perSecond) {
    linearDamping_ = std::clamp(perSecond, 0.0f, 1.0f);
    if (world_) world_->applySettings(*this);
}

void Rigidbody::setAngularDamping(float perSecond) {
    angularDamping_ = std::clamp(perSecond, 0.0f, 1.0f);
    if (world_) world_->applySettings(*this);
}

void Rigidbody::setFriction(float f) {
    friction_ = std::max(f, 0.0f);
    if (world_) world_->applySettings(*this);
}

// Dropped unapplied if the body is kinematic or its object inactive at the next step.
void Rigidbody::addForce(Vec3 force) {
    force_ += force;
}

void Rigidbody::addTorque(Vec3 torque) {
    torque_ += torque;
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier) {
    const Vec3 at = gameObject().transform().position();
    const float d = distance(at, centre);
    // Also keeps the falloff below positive: force 100, radius 10 and d 4 give 60 N.
    if (!(radius > 0) || d >= radius) return;
    const Vec3 dir = (at - (centre - Vec3::up() * upwardsModifier)).normalized();  // zero at the centre
    addForce(dir * (force * (1.0f - d / radius)));
}

}  // namespace eng
