#pragma once
// Rigidbody: puts its object under the physics simulation (Bullet, wrapped by PhysicsWorld).
// Colliders on the object and on its descendants (down to the next body) make its shape.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btRigidBody;

namespace eng {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
}

/// Axes a body may not move along or turn about. Combine with `|`; `None` clears all.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
/// True when every flag of `flags` is set in `set`.
constexpr bool hasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) == flags;
}

/// A simulated body. Field values (mass, gravity, constraints, kinematic, velocity) are kept
/// by templates and their copies and applied when the world creates the body: when the scene
/// is built for one that the builder made, else at the first fixed step after the component
/// appears on an active object.
///
/// Forces follow the plain force mode: a force given during a frame acts for exactly one
/// fixed step (the next one), changing velocity by force / mass × step time.
class Rigidbody final : public ComponentOf<Rigidbody> {
public:
    Rigidbody() = default;
    /// Copies the field values; the copy gets a body of its own when it enters a scene.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    /// World units per second.
    [[nodiscard]] Vec3 velocity() const;
    /// World units per second. Frozen position axes keep their zero velocity.
    void setVelocity(Vec3 v);
    /// Radians per second about world axes.
    [[nodiscard]] Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);

    [[nodiscard]] RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    /// A kinematic body is not moved by physics: it follows its object's transform (also
    /// when a parent moves it) and pushes dynamic bodies it meets.
    [[nodiscard]] bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);

    /// Kilograms, default 1. Values at or below 0 are ignored.
    [[nodiscard]] float mass() const { return mass_; }
    void setMass(float kg);

    /// Fraction of its velocity a body loses per second (Bullet's damping: v × (1 − d)^t),
    /// 0 to 1, default 0. Values outside are clamped.
    [[nodiscard]] float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float perSecond);
    /// The same for its turning, default 0.
    [[nodiscard]] float angularDamping() const { return angularDamping_; }
    void setAngularDamping(float perSecond);
    /// Coulomb friction of the body's whole shape, default 0.5; a contact uses the product
    /// of both sides' values. Negative values are clamped to 0.
    [[nodiscard]] float friction() const { return friction_; }
    void setFriction(float f);

    /// Newtons at the centre of mass (the object's origin), for the next fixed step.
    void addForce(Vec3 force);
    /// Newton metres about world axes, for the next fixed step.
    void addTorque(Vec3 torque);
    /// Push away from `centre`, for the next fixed step, as game engines define it: a body at
    /// distance d < `radius` from `centre` gets force × (1 − d / radius) newtons along
    /// (body − centre') normalized, where centre' = centre − up × upwardsModifier (so a
    /// positive modifier throws bodies upwards; the falloff still uses d from `centre`).
    /// Nothing at or beyond the radius, nor for a body exactly at the centre' (no direction).
    /// The body's position is taken when the call is made.
    void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0);

    /// True once the world has created the simulated body.
    [[nodiscard]] bool hasBody() const { return body_ != nullptr; }

private:
    friend class PhysicsWorld;
    float mass_ = 1;
    float linearDamping_ = 0;
    float angularDamping_ = 0;
    float friction_ = 0.5f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 velocity_{};         // held until the body exists
    Vec3 angularVelocity_{};  // held until the body exists
    Vec3 force_{};            // summed until the next step
    Vec3 torque_{};           // summed until the next step
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRecord* record_ = nullptr;
    btRigidBody* body_ = nullptr;  // owned by the world
};

}  // namespace eng
