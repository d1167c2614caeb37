#pragma once
// BoxCollider: a box in its object's frame, scaled with the object. Under a Rigidbody (on the
// same object or an ancestor) it is part of that body; with none it is static.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class PhysicsWorld;
namespace physics_detail {
struct ColliderRecord;
}

/// Takes part in contacts while enabled (Component::setEnabled; disabling it ends the contacts
/// it had) and its object is active in the hierarchy. A trigger overlaps and reports `OnTriggerEnter` but never pushes.
class BoxCollider final : public ComponentOf<BoxCollider> {
public:
    BoxCollider() = default;
    /// Copies the field values; the copy gets a collision shape of its own in a scene.
    BoxCollider(const BoxCollider& other);
    ~BoxCollider() override;

    /// Centre of the box in the object's frame (object units, scaled with the object).
    [[nodiscard]] Vec3 center() const { return center_; }
    void setCenter(Vec3 c) { center_ = c; }
    /// Full edge lengths in the object's frame; the world size is lossyScale × size.
    [[nodiscard]] Vec3 size() const { return size_; }
    void setSize(Vec3 s) { size_ = s; }

    [[nodiscard]] bool isTrigger() const { return trigger_; }
    void setTrigger(bool on) { trigger_ = on; }

    /// Coulomb friction of a static collider (one with no body), default 0.5; a collider that
    /// is part of a body uses the body's friction. Set before the collider enters the world.
    [[nodiscard]] float friction() const { return friction_; }
    void setFriction(float f) { friction_ = f < 0 ? 0 : f; }

private:
    friend class PhysicsWorld;
    Vec3 center_{};
    Vec3 size_{1, 1, 1};
    bool trigger_ = false;
    float friction_ = 0.5f;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRecord* record_ = nullptr;
};

}  // namespace eng
