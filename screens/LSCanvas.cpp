// The level selection screen: its level buttons, locks and about button.
#include "screens/LSCanvas.h"
#include <cstddef>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Preferences.h"
#include "screens/SavedProgress.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VESSAReport.h"
#include "service/VessaAbout.h"
#include "service/VessaSettings.h"

namespace {
// Dereferences the current engine without a check, so everything here that calls it needs a
// running engine.
eng::Engine& engine() {
    return *eng::Engine::current();
}
}  // namespace

// --- start -------------------------------------------------------------------------------

void LSCanvas::Start() {
    // Button 0 reads key 0, which stands for no level, so this write is what opens level 1 on a
    // fresh store.
    SavedProgress::setLevelValue(SavedProgress::levelKey(0), 1);
    if (auto* t = title.get()) t->text = Vessa::VESSALocalization::getString("selectlevel");
    if (eng::Button* about = aboutButton.get()) {
        // The first text widget below the button, not one on the button itself.
        for (eng::Transform* child : about->transform().children())
            if (auto* label = child->gameObject().getComponentInChildren<eng::TextWidget>(true)) {
                label->text = Vessa::VESSALocalization::getString("About");
                break;
            }
        // The listener holds the screen weakly, so a click that arrives after the screen is gone
        // does nothing.
        about->addListener([self = weakSelf()] {
            if (LSCanvas* ls = self.get()) ls->OnAboutClicked();
        });
    }
    if (Vessa::VESSAManager::ifDebug())
        if (eng::Button* unlock = unlockAllBt.get()) unlock->gameObject().setActive(true);
}

// --- every frame -------------------------------------------------------------------------

void LSCanvas::Update() {
    const eng::Input& in = engine().input();
    // Only a press made here quits: the release of the press that brought the player back
    // from a level must not end the app.
    if (in.keyDown(eng::Key::Escape)) backPressed_ = true;
    if (in.keyUp(eng::Key::Escape) && backPressed_) engine().requestQuit();
    // Runs ahead of the developer keys, so what D or U changes in the store reaches the buttons on
    // a later frame.
    CheckLevels();
    // Developer keys: on a desktop keyboard a stray key must not wipe a player's progress.
    if (!Vessa::VESSAManager::ifDebug()) return;
    if (in.keyDown(eng::Key::D)) eng::Preferences::shared().deleteAll();
    if (in.keyDown(eng::Key::U)) UnlockAll();
}

void LSCanvas::CheckLevels() {
    const std::uint64_t revision = eng::Preferences::revision();
    // The buttons are redrawn only when the store's revision has moved; a change made to a button
    // elsewhere stays until the next write.
    if (revision == checkedRevision_) return;
    checkedRevision_ = revision;
    for (std::size_t i = 0; i < allLevels.size(); ++i) {
        eng::GameObject* level = allLevels[i].get();
        // An empty entry is skipped but still counts, so the buttons after it keep their numbers
        // and keys.
        if (!level) continue;
        auto* button = level->getComponent<eng::Button>();
        auto* image = level->getComponent<eng::ImageWidget>();
        auto* label = level->getComponentInChildren<eng::TextWidget>(true);
        // The index is zero-based while labels start at 1, so a button reads the level before it:
        // the one labelled 3 has i = 2 and opens once key 2 holds 1.
        const std::int32_t value = SavedProgress::levelValue(SavedProgress::levelKey(static_cast<int>(i)));
        if (value == 1) {
            if (button) button->interactable = true;
            if (image) image->picture = unlocked;
            if (label) label->setEnabled(true);
        } else if (value == 0) {
            if (image) image->picture = locked;
            if (label) label->setEnabled(false);
            if (button) button->interactable = false;
        }
        // LevelNumber::LevelSelect loads the scene named by this text, so it must stay the bare
        // number.
        if (label) label->text = std::to_string(i + 1);
    }
}

// --- responses ---------------------------------------------------------------------------

void LSCanvas::UnlockAll() {
    // Starts at 1 because Start has already written key 0. With three buttons it writes keys 1 to
    // 3, while the buttons read keys 0 to 2.
    for (std::size_t i = 1; i <= allLevels.size(); ++i)
        SavedProgress::setLevelValue(SavedProgress::levelKey(static_cast<int>(i)), 1);
}

void LSCanvas::LevelLoad(const std::string& number) {
    Vessa::EventParam param;
    param.add("Level", number);
    Vessa::VESSAReport::reportEvent(Vessa::VESSAReport::EVENTNAME_LEVELBUTTONDOWN, &param);
    engine().scenes().loadScene(number);
}

// Quits at once, without the question that AskExit shows.
void LSCanvas::Back() {
    engine().requestQuit();
}

void LSCanvas::AskExit() {
    if (eng::GameObject* d = exitDialog.get()) d->setActive(true);
}

void LSCanvas::onExitCancel() {
    if (eng::GameObject* d = exitDialog.get()) d->setActive(false);
}

void LSCanvas::onExitConfirm() {
    engine().requestQuit();
}

void LSCanvas::OnAboutClicked() {
    eng::ImageWidget* panel = aboutDialog.get();
    if (!panel) return;
    // The panel gets its pages before it is activated; one without a VessaAbout is still shown,
    // just not filled in.
    if (auto* about = panel->gameObject().getComponent<Vessa::VessaAbout>())
        about->setAboutParam(std::nullopt, std::nullopt, Vessa::VessaSettings::privacyPage(),
                             Vessa::VessaSettings::forumPage());
    panel->gameObject().setActive(true);
}
