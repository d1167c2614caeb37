#include "content/Scenes.h"
#include <charconv>
#include "content/LevelBuilder.h"
#include "content/LevelManifest.h"
#include "content/MenuScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace content {

namespace {
/// The level number of a level scene's name ("12" is 12); 0 for any other scene.
int levelNumber(const std::string& name) {
    int n = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    return ec == std::errc{} && end == name.data() + name.size() ? n : 0;
}

bool& refusedSlot() {
    static bool refused = false;
    return refused;
}

/// A level whose file was refused cannot be played: back to the level selection if the
/// scene list has one, else the app ends. Either way the run ends with status 1 (see
/// `levelFileRefused`): the game is broken, even if the player can go on.
void leaveRefusedLevel(eng::Engine& engine) {
    refusedSlot() = true;
    if (engine.scenes().indexOf("LevelSelection") >= 0) {
        engine.scenes().loadScene("LevelSelection");
        return;
    }
    engine.requestQuit();
}

/// The app's screens beside the levels, in the scene list's order: a scene's name and its
/// builder. A new screen is a builder of its own and a row here.
struct Screen {
    const char* scene;
    void (*build)(eng::Scene&);
};
const Screen kScreens[] = {
    {"MainMenu", buildMainMenu},
    {"LevelSelection", buildLevelSelection},
};

}  // namespace

std::vector<std::string> sceneList() {
    std::vector<std::string> names;
    for (const Screen& s : kScreens) names.emplace_back(s.scene);
    for (int i = 1; i <= levelCount(); ++i) names.push_back(std::to_string(i));
    return names;
}

bool levelFileRefused() {
    return refusedSlot();
}

void installScenes(eng::Engine& engine) {
    eng::installPhysics(engine);
    refusedSlot() = false;
    engine.scenes().setSceneList(sceneList());
    engine.scenes().setBuilder([&engine](eng::Scene& scene) {
        if (int level = levelNumber(scene.name()); level > 0) {
            // A refused file is logged by the builder; the scene stays empty and is left.
            if (!buildLevelSceneFromFile(scene, level)) leaveRefusedLevel(engine);
            return true;
        }
        for (const Screen& s : kScreens)
            if (scene.name() == s.scene) s.build(scene);
        return true;
    });
}

}  // namespace content
