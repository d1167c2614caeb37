#pragma once
// The in-game canvas of a level scene: the object tagged "ButtonCanvas" with its
// `ButtonCanvas`, laid out for a 540 x 960 portrait screen.
//
//   ButtonCanvas            Canvas, ButtonCanvas, LevelHud, PausePanel
//     PauseButton           top left
//     AxesParent            the icon row beside it; child 0 the first icon
//     Score, BestScore      top right
//     LevelNumber           top centre
//     InGame/GameTimer      under the level label
//     BossSlider            under the timer, hidden
//     RestingAxe, TapHint   bottom centre: the next axe; level 1's hint
//     TitleBanner, WinBanner, Flash   the level's title, "Level complete", a bomb's flash
//     LosePanel             LosePanel: a shade that takes every tap, hidden; Board, Title,
//                           WatchAd (Text, Caption) and Retry (Text)
//     PausePanel            the same kind of shade, hidden; Board, Title, the rows Resume,
//                           Restart, LevelSelection, Sound, ResetAll; ConfirmReset (Yes, No)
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
