#include "engine/anim/Tween.h"
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

void Tween::Start() {
    Transform& t = transform();
    from_ = t.localPosition();
    // Along the object's own axes: turn the offset into the parent's frame once, so an
    // object that also spins keeps sliding on a straight line.
    delta_ = t.localRotation() * offset;
    elapsed_ = 0;
}

float pingPong(float t, float duration) {
    if (duration <= 0) return 1.0f;
    float phase = std::fmod(t / duration, 2.0f);
    return phase <= 1.0f ? phase : 2.0f - phase;
}

float Tween::progress() const {
    if (duration <= 0) return 1.0f;
    if (loop == Loop::None) return clamp01(elapsed_ / duration);
    return pingPong(elapsed_, duration);
}

void Tween::Update() {
    elapsed_ += Time::deltaTime();
    apply();
}

void Tween::apply() {
    // Linear is the only easing the game uses.
    transform().setLocalPosition(from_ + delta_ * progress());
}

}  // namespace eng
