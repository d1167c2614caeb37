#pragma once
// The game's scene list and the builder that fills each scene: levels "1" ... "100" from
// their files in assets/levels (the test level of content/TestLevel stays for tests), the
// other scenes from the builders registered for them.
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace content {

/// "MainMenu", "LevelSelection", "1" ... "100".
std::vector<std::string> sceneList();
/// Sets the scene list and the scene builder of the engine, and installs physics.
void installScenes(eng::Engine& engine);

using SceneBuilder = std::function<bool(eng::Scene&)>;
/// Builds the scene of that name (a menu); an empty builder removes it. A scene with no
/// builder stays empty.
void setSceneBuilder(const std::string& name, SceneBuilder builder);

/// A level file was refused and no "LevelSelection" builder could take over: the engine was
/// asked to quit, and the app ends with status 1.
[[nodiscard]] bool levelFileRefused();

}  // namespace content
