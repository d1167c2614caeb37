#include "app/TurnHint.h"
#include <algorithm>
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "screens/PausePanel.h"
#include "service/VESSALocalization.h"

namespace app {

namespace {

constexpr const char* kHintName = "TurnHint";
constexpr int kHintOrder = 30000;  // above the save notice and the ad overlay
constexpr float kFieldAspect = 540.0f / 960.0f;

eng::GameObject& build(eng::Scene& s, const std::string& text) {
    eng::GameObject& root = s.createObject(kHintName);
    auto& canvas = root.addComponent<eng::Canvas>();
    canvas.order = kHintOrder;
    // Over the whole field; its button takes every tap, so none throws an axe.
    auto& dim = root.addComponent<eng::ImageWidget>();
    dim.rect = eng::UIRect::fill();
    dim.order = kHintOrder;
    dim.color = {0.07f, 0.09f, 0.07f, 0.94f};
    root.addComponent<eng::Button>().rect = eng::UIRect::fill();
    // A phone standing upright, drawn as its outline.
    eng::GameObject& phone = s.createObject("Phone", &root);
    auto& body = phone.addComponent<eng::ImageWidget>();
    body.rect = {{0.5f, 0.5f}, {0, 90}, {150, 260}};
    body.order = kHintOrder + 1;
    body.color = {0.16f, 0.2f, 0.17f, 1};
    body.cornerRadius = 26;
    body.borderWidth = 12;
    body.borderColor = {0.95f, 0.9f, 0.78f, 1};
    eng::GameObject& label = s.createObject("Text", &root);
    auto& t = label.addComponent<eng::TextWidget>();
    t.rect = {{0.5f, 0.5f}, {0, -120}, {500, 70}};
    t.order = kHintOrder + 2;
    t.fontSize = 44;
    t.color = {0.97f, 0.92f, 0.8f, 1};
    t.text = text;
    return root;
}

}  // namespace

bool fieldTooNarrow(int width, int height) {
    if (width <= height || height <= 0) return false;
    return float(height) * kFieldAspect < kMinFieldPoints;
}

void TurnHint::update(eng::Engine& engine, bool tooNarrow, bool touchScreen) {
    eng::Scene* scene = engine.scene();
    if (!tooNarrow) {
        if (shown_ && root_ && scene && root_->scene() == scene) scene->destroy(*root_.get());
        if (shown_) eng::Log::info("Turn hint: gone, the field is wide enough");
        shown_ = false;
        root_ = {};
        return;
    }
    if (!shown_) {
        shown_ = true;
        textId_ = touchScreen ? "turnphone" : "tallerwindow";
        eng::Log::info("Turn hint: " + textId_ + ", the field is too narrow to play");
    }
    // It follows the player into each new scene while the window stays so.
    if (scene && (!root_ || root_->scene() != scene))
        root_ = &build(*scene, Vessa::VESSALocalization::getString(textId_));
    // A level waits behind it with its pause panel open (a round not yet in play, or one
    // that a key resumed, is paused as soon as it can be).
    if (eng::GameObject* canvas = scene ? scene->findWithTag("ButtonCanvas") : nullptr)
        if (auto* pause = canvas->getComponent<PausePanel>(); pause && !pause->paused()) pause->Pause();
}

}  // namespace app
