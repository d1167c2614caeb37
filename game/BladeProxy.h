#pragma once
// BladeProxy: the blade of an axe, the part that touches the world. While the axe flies
// it drives the blade's own body forward at the axe's speed; it hands every trigger
// contact, and every solid contact with a wall, to the axe's controller.
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"

namespace eng {
class Rigidbody;
}
class AxeController;

class BladeProxy final : public eng::ComponentOf<BladeProxy> {
public:
    eng::Weak<AxeController> script;  ///< the controller of the same axe (set in the template)
    eng::Rigidbody* rb = nullptr;     ///< the blade's own body, found at start

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::GameObject& other) override;
    void OnCollisionEnter(eng::GameObject& other) override;
    /// A copy of the template drives the controller of its own copy.
    void remapReferences(const eng::CloneMap& map) override;

private:
    void hangAxeUnderBlade(AxeController& axe);
};
