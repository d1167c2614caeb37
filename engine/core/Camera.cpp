#include "engine/core/Camera.h"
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

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Quat r = t.rotation() * Quat::euler(shakeRotation);
    return Mat4::view(t.position() + t.rotation() * shakePosition, r);
}

Mat4 Camera::projectionMatrix() const { return Mat4::perspective(fieldOfView, aspect(), nearClip, farClip); }

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    // Unshaken camera: where a tap lands must not jitter with the shake.
    Vec2 s = screenSize();
    float ndcX = s.x > 0 ? 2.0f * screen.x / s.x - 1.0f : 0.0f;
    float ndcY = s.y > 0 ? 2.0f * screen.y / s.y - 1.0f : 0.0f;
    float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    Vec3 local{ndcX * halfH * aspect() * screen.z, ndcY * halfH * screen.z, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Transform& t = transform();
    Vec3 local = t.rotation().inverse() * (world - t.position());
    Vec2 s = screenSize();
    float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    if (local.z <= 1e-6f) return {0, 0, local.z};
    float ndcX = local.x / (local.z * halfH * aspect());
    float ndcY = local.y / (local.z * halfH);
    return {(ndcX + 1) * 0.5f * s.x, (ndcY + 1) * 0.5f * s.y, local.z};
}

}  // namespace eng
