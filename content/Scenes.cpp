#include "content/Scenes.h"
#include <charconv>
#include "content/TestLevel.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace content {

namespace {
/// The level number of a level scene's name ("12" is 12); 0 for any other scene.
int levelNumber(const std::string& name) {
    int n = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    return ec == std::errc{} && end == name.data() + name.size() ? n : 0;
}
}  // namespace

std::vector<std::string> sceneList() {
    std::vector<std::string> names{"MainMenu", "LevelSelection"};
    for (int i = 1; i <= 100; ++i) names.push_back(std::to_string(i));
    return names;
}

void installScenes(eng::Engine& engine) {
    eng::installPhysics(engine);
    engine.scenes().setSceneList(sceneList());
    engine.scenes().setBuilder([](eng::Scene& scene) {
        if (int level = levelNumber(scene.name()); level > 0) buildTestLevel(scene, level);
        return true;
    });
}

}  // namespace content
