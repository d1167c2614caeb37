/*
 * Maps between world space and screen pixels for both projections. The matrices include the shake,
 * while the two point conversions use the plain transform. They share heightStretch, so drawing
 * and tapping agree on tall screens.
 */
#include "engine/core/Camera.h"
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

namespace {
Vec2 screenSize() {
    if (Engine* e = Engine::current())
        return {static_cast<float>(e->settings().screenWidth), static_cast<float>(e->settings().screenHeight)};
    return {540, 960};
}
}  // namespace

float Camera::aspect() const {
    Vec2 s = screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

float Camera::heightStretch() const {
    const float a = aspect();
    // A 540 x 1200 screen has aspect 0.45 against 0.5625, so the view becomes 1.25 times taller.
    return referenceAspect > 0 && a > 0 && a < referenceAspect ? referenceAspect / a : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Quat r = t.rotation() * Quat::euler(shakeRotation);
    // The shake offset is turned by the camera's rotation, so it moves along the camera's own
    // axes.
    return Mat4::view(t.position() + t.rotation() * shakePosition, r);
}

Mat4 Camera::projectionMatrix() const {
    if (!orthographic) {
        // The tangent is stretched, not the angle, because visible height grows with the tangent:
        // 60 degrees at 1.25 gives about 71.6, not 75.
        const float fov = 2.0f * std::atan(std::tan(fieldOfView * kDeg2Rad * 0.5f) * heightStretch()) / kDeg2Rad;
        return Mat4::perspective(fov, aspect(), nearClip, farClip);
    }
    const float halfH = orthographicSize * heightStretch();
    Mat4 p;
    // Stretch and aspect cancel on narrow screens: size 5 at aspect 0.45 gives half height 6.25
    // and half width 2.81, the same width as the reference view.
    p.m[0] = 1.0f / (halfH * aspect());
    p.m[5] = 1.0f / halfH;
    p.m[10] = -2.0f / (farClip - nearClip);
    p.m[14] = -(farClip + nearClip) / (farClip - nearClip);
    return p;
}

Vec2 Camera::shakeScreenOffset(float depth) const {
    const Transform& t = transform();
    const Vec3 ahead = t.position() + t.rotation() * Vec3{0, 0, depth};
    const Vec4 clip = projectionMatrix() * viewMatrix() * Vec4{ahead.x, ahead.y, ahead.z, 1};
    // A point in the camera's plane has no finite projection, so no offset is reported.
    if (std::abs(clip.w) < 1e-6f) return {};
    // At rest the point is the screen's centre, (0, 0) in normalised coordinates.
    const Vec2 s = screenSize();
    return {clip.x / clip.w * 0.5f * s.x, clip.y / clip.w * 0.5f * s.y};
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    // Unshaken camera: where a tap lands must not jitter with the shake.
    Vec2 s = screenSize();
    float ndcX = s.x > 0 ? 2.0f * screen.x / s.x - 1.0f : 0.0f;
    float ndcY = s.y > 0 ? 2.0f * screen.y / s.y - 1.0f : 0.0f;
    // Half the view's height at the point's depth.
    float halfH =
        (orthographic ? orthographicSize : std::tan(fieldOfView * kDeg2Rad * 0.5f) * screen.z) * heightStretch();
    Vec3 local{ndcX * halfH * aspect(), ndcY * halfH, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Transform& t = transform();
    Vec3 local = t.rotation().inverse() * (world - t.position());
    Vec2 s = screenSize();
    // At or behind the camera the division would fail or mirror the point. x and y are 0 then, and
    // the returned depth tells the caller why.
    if (!orthographic && local.z <= 1e-6f) return {0, 0, local.z};
    float halfH =
        (orthographic ? orthographicSize : std::tan(fieldOfView * kDeg2Rad * 0.5f) * local.z) * heightStretch();
    float ndcX = local.x / (halfH * aspect());
    float ndcY = local.y / halfH;
    return {(ndcX + 1) * 0.5f * s.x, (ndcY + 1) * 0.5f * s.y, local.z};
}

}  // namespace eng
