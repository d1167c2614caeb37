#include "app/FrameResolution.h"
#include <algorithm>
#include <cmath>

namespace app {

namespace {
// A step up that is undone within this long counts as too costly.
constexpr float kRaiseTrial = 6.0f;  // seconds

float median(std::vector<float> v) {
    auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}
}  // namespace

const std::vector<ResolutionStep>& FrameResolution::steps() {
    // A phone at ratio 3 starts with a sharp frame and a scene at half its pixels per
    // point; a busy level in a software renderer goes down to a scene at half the points,
    // and last to frames below one pixel a point with the scene drawn into them unstretched
    // (the browser stretches the canvas on its way to the screen, for nothing more). A
    // software GPU pays for the renderer's own stretch as for a pass over the frame: on a
    // display of one pixel a point, the rows that stretch are dearer than drawing everything
    // at that pixel (level 100 at 540 x 960 on 2 cores: 28-32 ms of CPU a frame at either,
    // 22 at the last row), so there they are passed over.
    static const std::vector<ResolutionStep> table = {
        {2.0f, 1.5f},  {2.0f, 1.25f}, {2.0f, 1.0f}, {1.5f, 1.0f}, {1.5f, 0.85f},
        {1.0f, 0.75f}, {1.0f, 0.6f},  {1.0f, 0.5f}, {0.8f, 0.8f}, {0.6f, 0.6f},
    };
    return table;
}

FrameResolution::FrameResolution(float displayRatio) : display_(std::max(1.0f, displayRatio)) {}

void FrameResolution::setDisplayRatio(float displayRatio) {
    display_ = std::max(1.0f, displayRatio);
}

ResolutionStep FrameResolution::effective(int step) const {
    const ResolutionStep& s = steps()[std::size_t(step)];
    const float frame = std::min(s.framePixelRatio, display_);
    return {frame, std::min(s.scenePixelRatio, frame)};
}

float FrameResolution::cost(int step) const {
    const ResolutionStep s = effective(step);
    const float frame = s.framePixelRatio * s.framePixelRatio;
    return s.scenePixelRatio * s.scenePixelRatio + frame + (s.scenePixelRatio < s.framePixelRatio ? frame : 0.0f);
}

bool FrameResolution::usable(int step) const {
    const ResolutionStep s = effective(step);
    for (int i = 0; i < step; ++i) {
        const ResolutionStep t = effective(i);
        if (t.framePixelRatio >= s.framePixelRatio && t.scenePixelRatio >= s.scenePixelRatio && cost(i) <= cost(step))
            return false;
    }
    return true;
}

float FrameResolution::framePixelRatio() const {
    return effective(step_).framePixelRatio;
}

float FrameResolution::sceneScale(float frameRatio) const {
    if (frameRatio <= 0) return 1.0f;
    const ResolutionStep s = effective(step_);
    float scene = s.scenePixelRatio;
    // A frame asked below one pixel a point that the window would not shrink (a desktop
    // window keeps its own drawable): the scene shrinks in its place.
    if (s.framePixelRatio < 1 && frameRatio > s.framePixelRatio) scene *= s.framePixelRatio / frameRatio;
    return std::min(1.0f, scene / frameRatio);
}

void FrameResolution::moveTo(int step) {
    step_ = step;
    window_.clear();
    quickFor_ = 0;
}

void FrameResolution::lowerTo(int step) {
    // A step up undone within its trial: the next try waits twice as long.
    if (sinceRaise_ >= 0 && sinceRaise_ < kRaiseTrial) raiseAfter_ = std::min(raiseAfter_ * 2, kRaiseAfterMost);
    sinceRaise_ = -1;
    moveTo(step);
}

int FrameResolution::missedRefreshes() const {
    // Counted where a quick frame is followed by one late by a refresh: a run of long frames
    // is one miss (a lasting slowdown is the median's, answered in proportion).
    auto quick = [](float t) { return t <= kLongFrame; };
    const std::size_t n = window_.size();
    const std::size_t from = n > std::size_t(kMissWindow) ? n - std::size_t(kMissWindow) : 0;
    int count = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < n; ++i)
        if (!quick(window_[i]) && window_[i] <= kStall && quick(window_[i - 1])) ++count;
    return count;
}

int FrameResolution::cheaperRow(float most) const {
    int pick = step_;
    for (int i = step_ + 1; i < int(steps().size()); ++i) {
        if (!usable(i) || cost(i) >= cost(step_)) continue;
        pick = i;
        if (cost(i) <= most) break;
    }
    return pick;
}

bool FrameResolution::frameTook(float seconds) {
    if (seconds <= 0 || seconds > kIgnoreLongerThan) return false;
    if (sinceRaise_ >= 0) sinceRaise_ += seconds;
    window_.push_back(seconds);
    quickFor_ = seconds <= kLongFrame ? quickFor_ + seconds : 0;
    if (window_.size() >= std::size_t(kLowerWindow)) {
        const float m = median(std::vector<float>(window_.end() - kLowerWindow, window_.end()));
        if (m > kLongFrame) {
            // Down far enough at once that the pixels shrink with the frame's length: a
            // frame twice too long wants about half of them.
            const int next = cheaperRow(cost(step_) * (1.0f / 60.0f) / m);
            if (next != step_) {
                lowerTo(next);
                return true;
            }
        }
        // Mostly on time, but missing a refresh every second or so: one row down.
        if (m <= kLongFrame && missedRefreshes() >= kMissesToLower) {
            const int next = cheaperRow(cost(step_));
            if (next != step_) {
                lowerTo(next);
                return true;
            }
        }
        if (step_ > 0 && quickFor_ >= raiseAfter_ && m <= kQuickFrame) {
            int next = step_ - 1;
            while (next > 0 && !usable(next)) --next;
            const ResolutionStep now = effective(step_), up = effective(next);
            if (up.framePixelRatio == now.framePixelRatio && up.scenePixelRatio == now.scenePixelRatio) {
                quickFor_ = 0;  // already as sharp as this display takes
                return false;
            }
            sinceRaise_ = 0;
            moveTo(next);
            return true;
        }
    }
    if (window_.size() > 2 * std::size_t(kMissWindow)) window_.erase(window_.begin(), window_.end() - kMissWindow);
    return false;
}

}  // namespace app
