#pragma once
// GameController: the throw input of a level. Each tap that the round accepts spends an
// axe and spawns the axe template one unit in front of the camera under the tap. A press
// outside the play field (the bars of a window wider than the field) is no tap.
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

class ButtonCanvas;
namespace eng {
class Camera;
}

/// The throw input: a tap the round accepts becomes a thrown axe.
class GameController final : public eng::ComponentOf<GameController> {
public:
    eng::TemplateRef axe;        ///< the axe template every accepted tap instantiates
    float axeOffset = 0.6f;      ///< world units taken off the tapped point's y for the spawn point
    eng::Weak<ButtonCanvas> bc;  ///< the round state, found at start on the object tagged "ButtonCanvas"

    void Start() override;
    void Update() override;

private:
    /// Whether a press at `screenPoint` (field pixels) lies on the play field.
    [[nodiscard]] static bool onPlayField(eng::Vec2 screenPoint);
    [[nodiscard]] bool throwAllowed() const;
    void throwAxe(const eng::Camera& cam, eng::Vec2 screenPoint);
};
