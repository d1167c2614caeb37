/*
 * Shakes the camera with smooth noise. shakeOnce adds a shake to a list; Update ages the shakes,
 * sums their offsets and hands the total to the Camera on the same object, and instance finds or
 * creates the shaker on a scene's main camera.
 */
#include "engine/anim/CameraShaker.h"
#include <cmath>
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {
float hashToUnit(int cell, unsigned channel) {
    // Integer hash (Wang-style) of the cell and channel, mapped to [-1, 1].
    auto h = static_cast<unsigned>(cell) * 0x9E3779B1u + channel * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Uses only the low 24 bits, which a float holds exactly.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu) * 2.0f - 1.0f;
}
}  // namespace

float CameraShaker::noise(float x, unsigned channel) {
    float cell = std::floor(x);
    float f = x - cell;
    // Eases between cells with zero slope at whole numbers, so the motion has no kinks: f = 0.25
    // gives about 0.16.
    float s = f * f * (3.0f - 2.0f * f);
    int i = static_cast<int>(cell);
    float a = hashToUnit(i, channel), b = hashToUnit(i + 1, channel);
    return a + (b - a) * s;
}

void CameraShaker::shakeOnce(float magnitude, float roughness, float fadeInSeconds, float fadeOutSeconds) {
    Shake s;
    s.magnitude = magnitude;
    s.roughness = roughness;
    s.fadeIn = std::max(0.0f, fadeInSeconds);
    s.fadeOut = std::max(0.0f, fadeOutSeconds);
    // Each shake reads its own stretch of the noise, so two shakes do not move in step.
    s.noiseAt = static_cast<float>(started_) * 101.37f;
    shakes_.push_back(s);
    ++started_;
}

float CameraShaker::envelope(const Shake& s) {
    if (s.time < s.fadeIn) return s.fadeIn > 0 ? s.time / s.fadeIn : 1.0f;
    float out = s.time - s.fadeIn;
    if (s.fadeOut <= 0) return out <= 0 ? 1.0f : 0.0f;
    // With a fade-in of 0.1 and a fade-out of 0.4, a time of 0.3 gives 0.5.
    return clamp01(1.0f - out / s.fadeOut);
}

void CameraShaker::Update() {
    const float dt = Time::deltaTime();
    Vec3 pos{}, rot{};
    for (Shake& s : shakes_) {
        s.time += dt;
        s.noiseAt += dt * s.roughness;
        float amount = s.magnitude * envelope(s);
        Vec3 n{noise(s.noiseAt, 0), noise(s.noiseAt, 1), noise(s.noiseAt, 2)};
        pos += scale(n, positionInfluence) * amount;
        rot += scale(n, rotationInfluence) * amount;
    }
    // Finished shakes go after the sum; their envelope has already reached 0, so nothing jumps.
    std::erase_if(shakes_, [](const Shake& s) { return s.time >= s.fadeIn + s.fadeOut; });
    if (auto* cam = getComponent<Camera>()) {
        // Assigned, not added, and also with an empty list, which returns the camera to rest.
        cam->shakePosition = pos;
        cam->shakeRotation = rot;
    }
}

CameraShaker* CameraShaker::instance(Scene* scene) {
    if (!scene) return nullptr;
    Camera* cam = scene->mainCamera();
    if (!cam) return nullptr;
    if (auto* s = cam->getComponent<CameraShaker>()) return s;
    return &cam->gameObject().addComponent<CameraShaker>();
}

}  // namespace eng
