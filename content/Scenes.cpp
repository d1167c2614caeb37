#include "content/Scenes.h"
#include "engine/core/Engine.h"

namespace content {

std::vector<std::string> sceneList() {
    std::vector<std::string> names{"MainMenu", "LevelSelection"};
    for (int i = 1; i <= 100; ++i) names.push_back(std::to_string(i));
    return names;
}

void installScenes(eng::Engine& engine) {
    engine.scenes().setSceneList(sceneList());
    engine.scenes().setBuilder([](eng::Scene&) { return true; });
}

}  // namespace content
