#pragma once
// The in-game canvas of a level scene: the object tagged "ButtonCanvas" with its
// `ButtonCanvas`, laid out for a 540 x 960 portrait screen.
//
//   ButtonCanvas            Canvas, ButtonCanvas
//     AxesParent            the icon row, top left; child 0 the first icon
//     Score, BestScore      top right
//     LevelNumber           top centre
//     InGame/GameTimer      under the level label
//     BossSlider            under the timer, hidden
//     Restart, LevelSelection, ResetAll   buttons along the bottom edge
//     LosePanel             LosePanel, hidden; children WatchAd and Retry, each with a child Text
#include "engine/core/Scene.h"

class ButtonCanvas;

namespace content {

/// Builds the canvas at the top level of `scene` and returns its round state.
ButtonCanvas& buildLevelCanvas(eng::Scene& scene);

/// One axe icon of the row.
[[nodiscard]] eng::TemplateRef makeAxeIconTemplate();
/// The effect the win sequence spawns.
[[nodiscard]] eng::TemplateRef makeWinEffectTemplate();

}  // namespace content
