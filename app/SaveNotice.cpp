#include "app/SaveNotice.h"
#include <memory>
#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Storage.h"
#include "engine/ui/Widgets.h"
#include "service/VESSALocalization.h"

namespace app {

namespace {

constexpr const char* kNoticeName = "SaveNotice";
constexpr int kNoticeOrder = 20000;  // above the ad overlay

struct NoticeState {
    bool shown = false;     // once a run
    float secondsLeft = 0;  // while it is up
    eng::ObjectRef root;
};

void build(eng::Scene& s, NoticeState& state) {
    eng::GameObject& root = s.createObject(kNoticeName);
    auto& canvas = root.addComponent<eng::Canvas>();
    canvas.rect = {{0.5f, 0.5f}, {0, 0}, {540, 960}};
    canvas.order = kNoticeOrder;
    eng::GameObject& strip = s.createObject("Strip", &root);
    auto& img = strip.addComponent<eng::ImageWidget>();
    // Never over a button: a tap on the words would press it. In a level, below the HUD (its
    // level label, best score and timer end about 205 pixels down) and the title board's
    // words; on the menus, above the level selection's first row of buttons.
    const bool level = s.findWithTag("ButtonCanvas") != nullptr;
    img.rect = {{0.5f, 1.0f}, {0, level ? -268.0f : -128.0f}, {520, level ? 56.0f : 64.0f}};
    img.order = kNoticeOrder;
    img.color = {0.55f, 0.12f, 0.08f, 0.92f};
    img.cornerRadius = 14;
    eng::GameObject& label = s.createObject("Text", &strip);
    auto& text = label.addComponent<eng::TextWidget>();
    text.rect = {{0.5f, 0.5f}, {0, 0}, {500, 52}};  // centred on the strip, its parent
    text.order = kNoticeOrder + 1;
    text.fontSize = 24;
    text.color = {1, 1, 1, 1};
    text.outline = false;
    text.text = Vessa::VESSALocalization::getString("progress_not_saved");
    state.root = eng::ObjectRef(&root);
}

}  // namespace

void installSaveNotice(eng::Engine& engine) {
    auto state = std::make_shared<NoticeState>();
    engine.addPostFrameHook([state](eng::Engine& e) {
        NoticeState& n = *state;
        if (!n.shown && (eng::Preferences::shared().notSavedReason() || eng::Storage::notSavedReason())) {
            n.shown = true;
            n.secondsLeft = kSaveNoticeSeconds;
        }
        if (n.secondsLeft <= 0) return;
        n.secondsLeft -= e.unscaledDeltaTime();
        eng::Scene* s = e.scene();
        if (!s) return;
        if (n.secondsLeft <= 0) {
            if (n.root) s->destroy(*n.root.get());
            return;
        }
        // The notice follows the player into each new scene while its time lasts.
        if (!n.root || n.root->scene() != s) build(*s, n);
    });
}

}  // namespace app
