#pragma once
// Tween: moves its object by an offset over a time, driven by game time. Removing the
// component stops the motion where it is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

/// Ping-pong progress `t` seconds after the start: 0 at the start, 1 after one pass of
/// `duration`, back to 0 after two, and again.
[[nodiscard]] float pingPong(float t, float duration);

class Tween final : public ComponentOf<Tween> {
public:
    enum class Ease { Linear };
    enum class Loop { None, PingPong };

    Tween() = default;
    /// Moves by `offset` (world units along the object's own axes) in `seconds`.
    Tween(const Vec3& offset, float seconds, Loop loop = Loop::PingPong)
        : offset(offset), duration(seconds), loop(loop) {}

    /// Offset in the object's own frame, as its axes stand when the tween starts.
    Vec3 offset{};
    /// Seconds of game time for one pass from the start to the offset.
    float duration = 1.0f;
    Ease ease = Ease::Linear;
    /// PingPong: out to the offset, back to the start, and again, for as long as the tween
    /// exists. None: one pass, then the tween stays at the offset.
    Loop loop = Loop::PingPong;

    void Start() override;
    void Update() override;

    /// Seconds of game time since the tween started.
    float elapsed() const { return elapsed_; }
    /// Where on the way the object stands: 0 at the start, 1 at the offset.
    float progress() const;

private:
    void apply();
    Vec3 from_{};
    Vec3 delta_{};  // offset expressed in the parent's frame
    float elapsed_ = 0;
};

}  // namespace eng
