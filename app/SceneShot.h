#pragma once
// `--scene NAME`: opens one screen of the game and holds it, so every screen can be seen and
// screenshotted: main (the main menu, which otherwise moves on at once), levels, about (the
// main menu's about panel), lose (the lose panel over the level), ad (a rewarded video over
// the level), pause (the pause panel over the level), axes (the axe screen) and locked (a
// locked level's hint). The views are one table in SceneShot.cpp: a new screen is a row.
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

/// Requests the screen's scene and installs what brings it to the screen; `level` is the
/// level under lose, ad and pause.
void openScene(eng::Engine& engine, const std::string& name, int level);
/// The names `--scene` takes, in the table's order.
[[nodiscard]] std::vector<std::string> sceneViewNames();

}  // namespace app
