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
    // and last to a frame below one pixel a point with the scene drawn into it unstretched
    // (the browser stretches the canvas; a software GPU pays for the renderer's stretch and
    // for every pixel of the frame: level 100 at 540 x 960 on 2 cores costs 5-9 ms less a
    // frame there than a row before, 7 frames a second more under 4x CPU throttling).
    static const std::vector<ResolutionStep> table = {
        {2.0f, 1.5f},  {2.0f, 1.25f}, {2.0f, 1.0f}, {1.5f, 1.0f}, {1.5f, 0.85f},
        {1.0f, 0.75f}, {1.0f, 0.6f},  {1.0f, 0.5f}, {0.6f, 0.6f},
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

bool FrameResolution::frameTook(float seconds) {
    if (seconds <= 0 || seconds > kIgnoreLongerThan) return false;
    if (sinceRaise_ >= 0) sinceRaise_ += seconds;
    window_.push_back(seconds);
    quickFor_ = seconds <= kLongFrame ? quickFor_ + seconds : 0;
    if (window_.size() < std::size_t(kLowerWindow)) return false;
    const float m = median(std::vector<float>(window_.end() - kLowerWindow, window_.end()));
    const int last = int(steps().size()) - 1;
    if (m > kLongFrame && step_ < last) {
        // Down far enough at once that the scene's pixels shrink with the frame's length:
        // a frame twice too long wants about half the pixels.
        const ResolutionStep now = effective(step_);
        const float want = now.scenePixelRatio * now.scenePixelRatio * (1.0f / 60.0f) / m;
        int next = step_ + 1;
        while (next < last) {
            const ResolutionStep s = effective(next);
            if (s.scenePixelRatio * s.scenePixelRatio <= want) break;
            ++next;
        }
        // Rows that change nothing on this display are passed over.
        while (next < last && effective(next).scenePixelRatio == now.scenePixelRatio &&
               effective(next).framePixelRatio == now.framePixelRatio)
            ++next;
        if (sinceRaise_ >= 0 && sinceRaise_ < kRaiseTrial) raiseAfter_ = std::min(raiseAfter_ * 2, kRaiseAfterMost);
        sinceRaise_ = -1;
        moveTo(next);
        return true;
    }
    if (step_ > 0 && quickFor_ >= raiseAfter_ && m <= kQuickFrame) {
        int next = step_ - 1;
        const ResolutionStep now = effective(step_);
        while (next > 0 && effective(next).scenePixelRatio == now.scenePixelRatio &&
               effective(next).framePixelRatio == now.framePixelRatio)
            --next;
        if (effective(next).scenePixelRatio == now.scenePixelRatio &&
            effective(next).framePixelRatio == now.framePixelRatio) {
            quickFor_ = 0;  // already as sharp as this display takes
            return false;
        }
        sinceRaise_ = 0;
        moveTo(next);
        return true;
    }
    if (window_.size() > 4 * std::size_t(kLowerWindow)) window_.erase(window_.begin(), window_.end() - kLowerWindow);
    return false;
}

}  // namespace app
