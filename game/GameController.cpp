// The throw input: a tap the round accepts becomes a thrown axe.
#include "game/GameController.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "game/AxeController.h"
#include "screens/ButtonCanvas.h"

void GameController::Start() {
    eng::GameObject* canvas = scene()->findWithTag("ButtonCanvas");
    ButtonCanvas* found = canvas ? canvas->getComponent<ButtonCanvas>() : nullptr;
    bc = found ? found->weakSelf() : eng::Weak<ButtonCanvas>();
}

void GameController::Update() {
    eng::Input& input = eng::Engine::current()->input();
    // A press that the UI took for one of its buttons throws nothing.
    if (!input.pointerDown() || input.pointerConsumed()) return;
    if (!onPlayField(input.pointerDownPosition())) return;
    if (!throwAllowed()) return;
    eng::Camera* cam = scene()->mainCamera();
    if (!cam) return;
    bc->Axed();
    throwAxe(*cam, input.pointerDownPosition());
}

bool GameController::onPlayField(eng::Vec2 screenPoint) {
    // The bars beside (or above) a field that does not fill the window are no part of it:
    // an axe thrown from there would fly outside the camera's view.
    const auto& settings = eng::Engine::current()->settings();
    return screenPoint.x >= 0 && screenPoint.y >= 0 && screenPoint.x < static_cast<float>(settings.screenWidth) &&
           screenPoint.y < static_cast<float>(settings.screenHeight);
}

// A missing round or template refuses the throw, which also keeps Axed from running with no axes
// left.
bool GameController::throwAllowed() const {
    const ButtonCanvas* round = bc.get();
    if (!round || !axe) return false;
    return !round->axeOver && !round->lose && !round->win;
}

void GameController::throwAxe(const eng::Camera& cam, eng::Vec2 screenPoint) {
    eng::Vec3 w = cam.screenToWorldPoint({screenPoint.x, screenPoint.y, 1.0f});
    // The point under the tap is lowered: y 2.0 with offset 0.6 spawns at 1.4. This point later
    // fixes where the axe sticks.
    eng::Vec3 spawn{w.x, w.y - axeOffset, w.z};
    eng::GameObject& root = scene()->instantiate(*axe, spawn, eng::Quat::identity());
    if (auto* ctrl = root.getComponentInChildren<AxeController>()) ctrl->clickPosition = spawn;
}
