#pragma once
// A landscape phone leaves the portrait play field too narrow to play (219 points wide on
// an 844 x 390 screen, its pause button 25 points across): the game is covered by a hint
// to turn the phone upright (on a desktop: to make the window taller) and the level pauses.
// Turned back, the hint goes and the pause panel waits for the player.
#include <string>
#include "engine/core/ObjectRef.h"

namespace eng {
class Engine;
}

namespace app {

/// A landscape window whose portrait field would be narrower than this is too narrow to play.
constexpr float kMinFieldPoints = 300;  // window points

/// True when a `width` x `height` window (points) shows its field too narrow to play.
[[nodiscard]] bool fieldTooNarrow(int width, int height);

class TurnHint {
public:
    /// Once a frame, before the engine's: shows the hint (and pauses) when the field became
    /// too narrow, keeps it in whichever scene is active, takes it away when it is not.
    /// `touchScreen` picks the text: turn the phone, or make the window taller.
    void update(eng::Engine& engine, bool tooNarrow, bool touchScreen);
    [[nodiscard]] bool shown() const { return shown_; }
    /// The string id of the text shown ("turnphone" or "tallerwindow").
    [[nodiscard]] const std::string& textId() const { return textId_; }

private:
    bool shown_ = false;
    std::string textId_;
    eng::ObjectRef root_;
};

}  // namespace app
