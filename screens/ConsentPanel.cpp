/*
 * Holds the game's time scale at 0 from Start until one of the two answers arrives; asking_
 * decides whether this object touches the time at all.
 */
#include "screens/ConsentPanel.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "service/VESSAConsent.h"

void ConsentPanel::Start() {
    asking_ = Vessa::VESSAConsent::shouldAsk();
    if (eng::GameObject* p = panel.get()) p->setActive(asking_);
    if (asking_) eng::Engine::current()->timeScale = 0.0f;
}

void ConsentPanel::Update() {
    if (asking_) eng::Engine::current()->timeScale = 0.0f;
}

// The engine is checked because the panel can be destroyed when no engine is current.
ConsentPanel::~ConsentPanel() {
    // Leaving the level unanswered (Escape) lets time run; the question comes again.
    if (asking_ && eng::Engine::current()) eng::Engine::current()->timeScale = 1.0f;
}

void ConsentPanel::Agree() {
    answer(true);
}

void ConsentPanel::Decline() {
    answer(false);
}

void ConsentPanel::answer(bool personalised) {
    // Only the first answer counts: a second press neither stores again nor restarts a time that
    // something else has stopped since.
    if (!asking_) return;
    asking_ = false;
    Vessa::VESSAConsent::setPersonalised(personalised);
    if (eng::GameObject* p = panel.get()) p->setActive(false);
    eng::Engine::current()->timeScale = 1.0f;
}
