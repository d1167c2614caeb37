/*
 * Drives the blade's body in step with the axe and passes contacts on to the controller, whose hit
 * flag ends the drive. A wall contact also moves the axe under the blade before the controller is
 * told.
 */
#include "game/BladeProxy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/AxeController.h"

namespace {
constexpr eng::Vec3 kHangOffset{0, -0.5f, -0.3f};  // axe under the blade after a wall, blade frame
constexpr float kHangTiltDegrees = 15;
}  // namespace

void BladeProxy::Start() {
    rb = getComponent<eng::Rigidbody>();
}

void BladeProxy::Update() {
    AxeController* axe = script.get();
    if (!axe || axe->hit || !rb) return;
    rb->setVelocity({0, 0, axe->moveSpeed});
}

void BladeProxy::OnTriggerEnter(eng::GameObject& other) {
    if (AxeController* axe = script.get()) axe->ProxyOnTriggerEnter(other);
}

void BladeProxy::OnCollisionEnter(eng::GameObject& other) {
    if (other.tag != "Wall") return;
    AxeController* axe = script.get();
    if (!axe) return;
    hangAxeUnderBlade(*axe);
    // This call sets hit, so the controller's Update cannot bring back the velocity cleared on the
    // next line.
    axe->ProxyOnCollisionEnter(other, transform());
    if (auto* body = axe->getComponent<eng::Rigidbody>()) body->setVelocity({0, 0, 0});
    if (auto* collider = getComponent<eng::BoxCollider>()) collider->setEnabled(false);
}

void BladeProxy::hangAxeUnderBlade(AxeController& axe) {
    eng::Transform& t = axe.transform();
    t.setParent(&transform(), true);
    t.setLocalPosition(kHangOffset);
    t.setRotation(eng::Quat::euler(kHangTiltDegrees, 0, 0));
}

// A cloned blade still refers to the controller it was copied from; the map leads to that
// controller's copy. Without one, the reference stays unchanged.
void BladeProxy::remapReferences(const eng::CloneMap& map) {
    AxeController* original = script.get();
    if (!original) return;
    if (auto* copy = dynamic_cast<AxeController*>(map.component(original))) script = copy->weakSelf();
}
