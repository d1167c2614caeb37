#pragma once
// How many pixels a frame is drawn with. A phone's screen has three pixels per point or
// more: nine times the pixels to fill of one, for a moving scene the eye barely tells
// apart. So the frame (where text and the HUD are drawn) and the 3D scene in it each have
// a pixel ratio cap, and while frames run long the loop steps down a table of cheaper
// resolutions, back up again after a spell of quick frames. A frame that misses its
// display's refresh by one interval now and then says the same as a slow median: the
// renderer is just over its budget.
#include <vector>

namespace app {

/// One row of the table: pixels per window point, at most (each also at most the display's).
struct ResolutionStep {
    float framePixelRatio;  ///< the frame's: a browser canvas's drawing buffer, text, HUD
    float scenePixelRatio;  ///< the 3D scene's (sky, meshes, particles), stretched over the frame
};

class FrameResolution {
public:
    /// The rows, sharpest first; a run starts at the first.
    static const std::vector<ResolutionStep>& steps();
    /// A frame's wall-clock length counts at most this long (longer ones are pauses, a
    /// hidden page, a scene being built).
    static constexpr float kIgnoreLongerThan = 0.25f;  // seconds
    /// Frames over which the median length decides a step down, and the median that does.
    static constexpr int kLowerWindow = 20;
    static constexpr float kLongFrame = 1.0f / 50.0f;  // seconds
    /// A frame longer than kLongFrame but at most kStall after a quick one missed a refresh;
    /// this many of them within kMissWindow frames step one row down. Longer
    /// frames are stalls (the collector, storage, another tab) fewer pixels would not avoid.
    static constexpr int kMissWindow = 60;
    static constexpr int kMissesToLower = 3;
    static constexpr float kStall = 1.0f / 24.0f;  // seconds
    /// A step up is tried after this long of frames whose median is quick, waiting twice as
    /// long each time the step it tried had to be left again.
    static constexpr float kQuickFrame = 1.0f / 56.0f;  // seconds
    static constexpr float kRaiseAfter = 4.0f;          // seconds of quick frames
    static constexpr float kRaiseAfterMost = 64.0f;     // seconds

    /// `displayRatio`: the display's pixels per window point.
    explicit FrameResolution(float displayRatio = 1);
    /// A frame took `seconds` from the start of the one before. True when the resolution
    /// changed.
    bool frameTook(float seconds);
    /// The display's pixel ratio changed (the window moved to another screen).
    void setDisplayRatio(float displayRatio);

    [[nodiscard]] int step() const { return step_; }
    /// What a frame at `step` costs on this display, in pixels drawn per square point: the
    /// scene's, the frame's (text, HUD, handing it over), and the frame's once more when the
    /// scene is stretched over it. Rows no cheaper than a sharper one are passed over.
    [[nodiscard]] float cost(int step) const;
    /// Pixels per point the frame is to have now.
    [[nodiscard]] float framePixelRatio() const;
    /// The renderer's scene scale for a frame of `frameRatio` pixels per point (the drawable
    /// may not follow the ratio asked for: a desktop window keeps its own).
    [[nodiscard]] float sceneScale(float frameRatio) const;

private:
    [[nodiscard]] ResolutionStep effective(int step) const;
    /// False for a row that a row before it beats: as sharp in frame and scene, and no dearer.
    [[nodiscard]] bool usable(int step) const;
    void moveTo(int step);
    void lowerTo(int step);
    /// The first usable row below this one that costs at most `most`, else the cheapest
    /// below it; this one when none below is cheaper.
    [[nodiscard]] int cheaperRow(float most) const;
    /// Refreshes missed among the last kMissWindow frames.
    [[nodiscard]] int missedRefreshes() const;
    float display_ = 1;
    int step_ = 0;
    std::vector<float> window_;  // frame lengths since the last change, seconds
    float quickFor_ = 0;         // seconds of quick frames in a row
    float raiseAfter_ = kRaiseAfter;
    float sinceRaise_ = -1;  // seconds since the last step up; < 0: none pending
};

}  // namespace app
