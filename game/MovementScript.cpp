// The mover of a level object: its turn, slide or circle (game/Motion.h).
#include "game/MovementScript.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void MovementScript::Start() {
    rot = eng::Engine::current()->random().range(rotVal.first, rotVal.second);
    place_ = transform().localPosition();
    rotation_ = transform().localRotation().eulerAngles().z;
    elapsed_ = 0;
    if (X)
        startSlide({moveXVal, 0, 0});
    else if (Y)
        startSlide({0, moveYVal, 0});
    if (drivesPosition()) transform().setLocalPosition(pathPosition(0));
}

void MovementScript::Update() {
    const float dt = eng::Time::deltaTime();
    elapsed_ += dt;
    for (const motion::MotionKind& k : motion::motionKinds()) {
        if (k.path || !k.active(*this)) continue;
        // A steady turn is the same over every frame: its pose after one frame's time.
        transform().rotateLocal({0, 0, 1}, k.at(*this, rot, rotation_, dt).turn);
    }
    if (drivesPosition()) transform().setLocalPosition(pathPosition(elapsed_));
}

bool MovementScript::drivesPosition() const {
    for (const motion::MotionKind& k : motion::motionKinds())
        if (k.path && !k.tweened && k.active(*this)) return true;
    return false;
}

eng::Vec3 MovementScript::pathPosition(float t) const {
    eng::Vec3 at = place_;
    for (const motion::MotionKind& k : motion::motionKinds())
        if (k.path && !k.tweened && k.active(*this)) at = at + k.at(*this, rot, rotation_, t).offset;
    return at;
}

void MovementScript::startSlide(const eng::Vec3& offset) {
    // On the mover's own object, so an axe hit can stop the slide by removing it.
    gameObject().addComponent<eng::Tween>(offset, moveTime, eng::Tween::Loop::PingPong);
}
