#pragma once
// LevelNumber: lets a level button open its level by its own label (the first text widget
// on the button's object or below it). Unlike LSCanvas::LevelLoad it makes no report.
#include "engine/core/Component.h"

/// A level button's loader: opens the level its label names.
class LevelNumber final : public eng::ComponentOf<LevelNumber> {
public:
    /// Adds `LevelSelect` as a click listener of the button on this object.
    void LevelLoadFunction();
    /// Opens the scene named by the label.
    void LevelSelect();
};
