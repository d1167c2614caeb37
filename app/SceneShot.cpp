#include "app/SceneShot.h"
#include <functional>
#include <memory>
#include "ads/AdvertLayer.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "screens/ButtonCanvas.h"
#include "screens/LosePanel.h"
#include "screens/PausePanel.h"
#include "service/VESSAManager.h"

namespace app {

namespace {

namespace sb = Vessa::advertisement::sandbox;

ButtonCanvas* canvasOf(eng::Scene& s) {
    eng::GameObject* o = s.findWithTag("ButtonCanvas");
    return o ? o->getComponent<ButtonCanvas>() : nullptr;
}

/// Runs `action` once, at the end of the first frame in which scene `name` has started and
/// `ready` holds (or a second has passed).
void onceStarted(eng::Engine& engine, std::string name, std::function<void(eng::Scene&)> action,
                 std::function<bool()> ready = {}) {
    auto done = std::make_shared<bool>(false);
    auto waited = std::make_shared<int>(0);
    engine.addPostFrameHook([done, waited, name = std::move(name), action = std::move(action), ready](eng::Engine& e) {
        eng::Scene* s = e.scene();
        if (*done || !s || s->name() != name || !s->hasStarted()) return;
        if (ready && !ready() && ++*waited < 60) return;
        *done = true;
        action(*s);
    });
}

}  // namespace

void openScene(eng::Engine& engine, const std::string& name, int level) {
    if (name == "main" || name == "about") {
        // The main menu moves on to the level to resume at its start: not here.
        engine.addPreSwitchHook([](eng::Engine& e) {
            if (e.scene() && e.scene()->name() == "MainMenu") e.scenes().cancelPendingLoad();
        });
        engine.scenes().loadScene("MainMenu");
        if (name == "about")
            onceStarted(engine, "MainMenu", [](eng::Scene& s) {
                if (eng::GameObject* menu = s.find("MainMenu"))
                    if (eng::Transform* about = menu->transform().find("About"))
                        if (auto* b = about->gameObject().getComponent<eng::Button>()) b->click();
            });
        return;
    }
    Vessa::advertisement::AdvertLayer::install();
    Vessa::VESSAManager::init();
    if (name == "levels" || name == "axes" || name == "locked") {
        engine.scenes().loadScene("LevelSelection");
        // The axe screen opened, or the first locked tile tapped.
        const char* path = name == "axes" ? "Axes" : (name == "locked" ? nullptr : "");
        if (name == "levels") return;
        onceStarted(engine, "LevelSelection", [path](eng::Scene& s) {
            eng::GameObject* root = s.find("LSCanvas");
            if (!root) return;
            eng::Transform* t = nullptr;
            if (path) t = root->transform().find(path);
            for (int n = 1; !t && n <= 100; ++n) {
                eng::Transform* tile = root->transform().find("Grid/Page1/Level" + std::to_string(n));
                auto* b = tile ? tile->gameObject().getComponent<eng::Button>() : nullptr;
                if (b && !b->interactable) t = tile->find("LockedTap");
            }
            if (auto* b = t ? t->gameObject().getComponent<eng::Button>() : nullptr) b->click();
        });
        return;
    }
    const std::string levelName = std::to_string(level);
    engine.scenes().loadScene(levelName);
    // The lose panel offers the video when it is ready at its first showing: wait for it.
    auto videoReady = [] { return Vessa::VESSAManager::isLoadAdvertment(std::string(LosePanel::AD_REWARDNAME)); };
    onceStarted(
        engine, levelName,
        [name](eng::Scene& s) {
            ButtonCanvas* bc = canvasOf(s);
            if (!bc) return;
            if (name == "lose") bc->lose = true;
            if (name == "pause")
                if (auto* pause = bc->gameObject().getComponent<PausePanel>()) pause->Pause();
            if (name == "ad")
                (void)sb::SandboxScreen::present(sb::AdKind::RewardedVideo, "TopOn", "sandbox-topon-rewardvideo",
                                                 sb::AdOutcome::Completed, {});
        },
        name == "lose" ? std::function<bool()>(videoReady) : std::function<bool()>{});
}

}  // namespace app
