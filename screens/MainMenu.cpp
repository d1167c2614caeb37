/*
 * Fills the title and best-score texts from the localization and the stored progress, then asks
 * for the scene of the level to resume. A level's decimal number is both its progress key and its
 * scene name, so the number found by getLastUnlockedLevel goes straight into loadScene. The two
 * button handlers run later, on the player's press, and keep no state here.
 */
#include "screens/MainMenu.h"
#include <string>
#include "ads/AdvertLayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "screens/SavedProgress.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VESSAReport.h"
#include "service/VessaAbout.h"
#include "service/VessaSettings.h"

using Vessa::VESSALocalization;

void MainMenu::Start() {
    if (auto* t = Title.get()) t->text = VESSALocalization::getString("appname");
    if (auto* t = bestScore.get()) {
        const std::int32_t best = SavedProgress::bestScore();
        t->text = VESSALocalization::getString("bestscore") + " " + std::to_string(best);
        // An absent score reads 0 and passes, so a new player sees the label with 0; a negative
        // value leaves the label's enabled state untouched.
        if (best >= 0) t->setEnabled(true);
    }
    eng::Engine& engine = *eng::Engine::current();
    engine.targetFrameRate = TARGET_FRAME_RATE;
    engine.scenes().loadScene(std::to_string(getLastUnlockedLevel(totalLevelNum)));
    // The switch to the level happens after this frame, so the service layer is up first.
    Vessa::advertisement::AdvertLayer::install();
    (void)Vessa::VESSAManager::init();
}

std::int32_t MainMenu::getLastUnlockedLevel(std::int32_t levels) {
    // The scan stops at the first 0 even if later levels are won: with 1, 2 and 4 stored as 1 and
    // 3 as 0, it returns 3.
    for (std::int32_t n = 1; n <= levels; ++n)
        if (SavedProgress::levelValue(SavedProgress::levelKey(n)) == 0) return n;
    // Also the result for a count of 0 or less, since the loop then never runs.
    return 1;
}

void MainMenu::Play() {
    Vessa::VESSAReport::reportEvent(Vessa::VESSAReport::EVENTNAME_STARTBUTTONDOWN);
    eng::Engine::current()->scenes().loadScene("LevelSelection");
}

void MainMenu::onAboutClicked() {
    eng::ImageWidget* panel = vessaAbout.get();
    if (!panel) return;
    if (auto* about = panel->gameObject().getComponent<Vessa::VessaAbout>()) {
        using Vessa::VessaSettings;
        // Without a store page there is no link to share: no share button.
        const bool share = !VessaSettings::storePage().empty();
        about->setAboutParam(share ? Vessa::OptString(VESSALocalization::getString("sharesubject")) : std::nullopt,
                             VESSALocalization::getString("sharebody") + VessaSettings::storePage(),
                             VessaSettings::privacyPage(), VessaSettings::forumPage());
    }
    // Outside the test above, so a panel without a VessaAbout still opens, with the content it
    // already had.
    panel->gameObject().setActive(true);
}
