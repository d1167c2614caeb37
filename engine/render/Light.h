#pragma once
// The scene's light: one directional light (the sun) plus a sky/ground ambient. A scene
// without a DirectionalLight is lit by the defaults below.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class DirectionalLight final : public ComponentOf<DirectionalLight> {
public:
    /// Direction the light travels, world frame (need not be normalized): from the upper
    /// left, behind the camera, into the scene.
    Vec3 direction{0.45f, -0.6f, 0.65f};
    Color color{1.0f, 0.95f, 0.86f, 1};
    float intensity = 0.85f;
    Color ambientSky{0.55f, 0.6f, 0.68f, 1};     ///< ambient on faces that look up
    Color ambientGround{0.36f, 0.3f, 0.25f, 1};  ///< ambient on faces that look down
};

}  // namespace eng
