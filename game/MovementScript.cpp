#include "game/MovementScript.h"
#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void MovementScript::Start() {
    rot = eng::Engine::current()->random().range(rotVal.first, rotVal.second);
    if (X)
        startSlide({moveXVal, 0, 0});
    else if (Y)
        startSlide({0, moveYVal, 0});
}

void MovementScript::Update() {
    if (rotate) transform().rotateLocal({0, 0, 1}, rot * eng::Time::deltaTime());
}

void MovementScript::startSlide(const eng::Vec3& offset) {
    // On the mover's own object, so an axe hit can stop the slide by removing it.
    gameObject().addComponent<eng::Tween>(offset, moveTime, eng::Tween::Loop::PingPong);
}
