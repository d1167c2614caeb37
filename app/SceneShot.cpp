#include "app/SceneShot.h"
#include <functional>
#include <memory>
#include "ads/AdvertLayer.h"
#include "ads/networks/SandboxScreen.h"
#include "content/LevelManifest.h"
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
    engine.addPostFrameHook(
        [done, waited, name = std::move(name), action = std::move(action), ready = std::move(ready)](eng::Engine& e) {
            eng::Scene* s = e.scene();
            if (*done || !s || s->name() != name || !s->hasStarted()) return;
            if (ready && !ready() && ++*waited < 60) return;
            *done = true;
            action(*s);
        });
}

/// Clicks the button at `path` below the scene's object `root`; false when there is none.
bool click(eng::Scene& s, const char* root, const std::string& path) {
    eng::GameObject* r = s.find(root);
    eng::Transform* t = r ? r->transform().find(path) : nullptr;
    auto* b = t ? t->gameObject().getComponent<eng::Button>() : nullptr;
    if (b) b->click();
    return b != nullptr;
}

void openAbout(eng::Scene& s) {
    (void)click(s, "MainMenu", "About");
}

void openAxes(eng::Scene& s) {
    (void)click(s, "LSCanvas", "Axes");
}

/// The first locked tile of the first page, tapped.
void tapLocked(eng::Scene& s) {
    for (int n = 1; n <= content::levelCount(); ++n) {
        eng::GameObject* root = s.find("LSCanvas");
        eng::Transform* tile = root ? root->transform().find("Grid/Page1/Level" + std::to_string(n)) : nullptr;
        auto* b = tile ? tile->gameObject().getComponent<eng::Button>() : nullptr;
        if (b && !b->interactable) {
            (void)click(s, "LSCanvas", "Grid/Page1/Level" + std::to_string(n) + "/LockedTap");
            return;
        }
    }
}

void showLose(eng::Scene& s) {
    if (ButtonCanvas* bc = canvasOf(s)) bc->lose = true;
}

void showPause(eng::Scene& s) {
    if (ButtonCanvas* bc = canvasOf(s))
        if (auto* pause = bc->gameObject().getComponent<PausePanel>()) pause->Pause();
}

void showAd(eng::Scene& s) {
    if (canvasOf(s))
        (void)sb::SandboxScreen::present(sb::AdKind::RewardedVideo, "TopOn", "sandbox-topon-rewardvideo",
                                         sb::AdOutcome::Completed, {});
}

/// Where a view lives: the main menu (held there), the level selection, or a level.
enum class Host { Menu, LevelSelection, Level };

/// One screen `--scene` opens: its name, the scene it lives in, and what brings it up once
/// that scene has started (none: the scene as it starts).
struct SceneView {
    const char* name;
    Host host;
    void (*bringUp)(eng::Scene&);
    /// Wait (up to a second) for the revive video, which the lose panel offers only when it
    /// is ready at its first showing.
    bool waitForVideo = false;
};

const SceneView kViews[] = {
    {"main", Host::Menu, nullptr},
    {"levels", Host::LevelSelection, nullptr},
    {"about", Host::Menu, openAbout},
    {"lose", Host::Level, showLose, true},
    {"ad", Host::Level, showAd},
    {"pause", Host::Level, showPause},
    {"axes", Host::LevelSelection, openAxes},
    {"locked", Host::LevelSelection, tapLocked},
};

}  // namespace

std::vector<std::string> sceneViewNames() {
    std::vector<std::string> out;
    for (const SceneView& v : kViews) out.emplace_back(v.name);
    return out;
}

void openScene(eng::Engine& engine, const std::string& name, int level) {
    const SceneView* view = nullptr;
    for (const SceneView& v : kViews)
        if (name == v.name) view = &v;
    if (!view) return;
    std::string scene;
    if (view->host == Host::Menu) {
        // The main menu moves on to the level to resume at its start: not here.
        engine.addPreSwitchHook([](eng::Engine& e) {
            if (e.scene() && e.scene()->name() == "MainMenu") e.scenes().cancelPendingLoad();
        });
        scene = "MainMenu";
    } else {
        Vessa::advertisement::AdvertLayer::install();
        Vessa::VESSAManager::init();
        scene = view->host == Host::LevelSelection ? "LevelSelection" : std::to_string(level);
    }
    engine.scenes().loadScene(scene);
    if (!view->bringUp) return;
    std::function<bool()> ready;
    if (view->waitForVideo)
        ready = [] { return Vessa::VESSAManager::isLoadAdvertment(std::string(LosePanel::AD_REWARDNAME)); };
    onceStarted(engine, scene, view->bringUp, ready);
}

}  // namespace app
