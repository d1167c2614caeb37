#pragma once
// The game's scene list and the builder that fills each scene.
#include <string>
#include <vector>

namespace eng { class Engine; }

namespace content {

/// "MainMenu", "LevelSelection", "1" ... "100".
std::vector<std::string> sceneList();
/// Sets the scene list and the scene builder of the engine.
void installScenes(eng::Engine& engine);

}  // namespace content
