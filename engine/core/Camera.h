#pragma once
// Perspective camera. It looks along its own +z; screen y grows upwards from the bottom
// edge, in pixels, like the pointer position.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera final : public ComponentOf<Camera> {
public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClip = 0.3f;      ///< world units
    float farClip = 1000.0f;    ///< world units
    /// Parallel projection: a tap's world x and y are the same at every depth, so what the
    /// player taps is what an axe flying straight along +z meets.
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view's height, world units (orthographic only)
    /// Width over height of the view the scene is laid out for (the 540 x 960 portrait
    /// field). A narrower, taller screen keeps that view's width and shows more above and
    /// below, so nothing at the sides is cut off; `fieldOfView` and `orthographicSize` then
    /// hold for the reference view centred in it. 0: the height is kept at every shape.
    float referenceAspect = 540.0f / 960.0f;
    Color background{0.55f, 0.75f, 0.95f, 1};

    /// Screen size in pixels (the engine's screen unless set).
    float aspect() const;
    /// How much taller than the reference view the screen's view is (1 at the reference
    /// shape and on wider screens).
    float heightStretch() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    /// The world point at `depth` world units in front of the camera under screen point
    /// (x, y) in pixels, origin at the bottom-left.
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    /// Screen pixel (x, y, depth in front of the camera) of a world point.
    Vec3 worldToScreenPoint(const Vec3& world) const;
    /// Camera-shake offset added to the view (written by a shaker; world units / degrees).
    Vec3 shakePosition{};
    Vec3 shakeRotation{};
    /// Pixels the shake moves the point `depth` world units ahead of the camera on screen
    /// (x right, y up); (0, 0) at rest.
    [[nodiscard]] Vec2 shakeScreenOffset(float depth) const;
};

}  // namespace eng
