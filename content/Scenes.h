#pragma once
// The game's scene list and the builder that fills each scene: levels "1" ... "N" from
// their files in assets/levels (the test level of content/TestLevel stays for tests), the
// main menu and the level selection in code (content/MenuScenes).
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

/// A level file was refused in this run: the game went back to the level selection (or,
/// without one in the scene list, asked to quit), and the app ends with status 1.
[[nodiscard]] bool levelFileRefused();

}  // namespace content
