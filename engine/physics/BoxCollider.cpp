/*
 * Copies a collider's settings but not its world or record, and has the world forget it on
 * destruction.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace eng {

BoxCollider::BoxCollider(const BoxCollider& other)
    : ComponentOf<BoxCollider>(other),
      center_(other.center_),
      size_(other.size_),
      trigger_(other.trigger_),
      friction_(other.friction_) {}

BoxCollider::~BoxCollider() {
    if (world_) world_->forget(*this);
}

}  // namespace eng
