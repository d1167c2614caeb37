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

float Tween::progress() const {
    if (duration <= 0) return 1.0f;
    float passes = elapsed_ / duration;
    if (loop == Loop::None) return clamp01(passes);
    float phase = std::fmod(passes, 2.0f);
    return phase <= 1.0f ? phase : 2.0f - phase;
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
