#pragma once
// MovementScript: moves its object by the motions its fields switch on (game/Motion.h):
// turns it steadily about its own z axis, slides it back and forth along its own x or y
// axis with a ping-pong Tween on the same object, or runs it round a circle. An axe hit
// removes the mover (and its slide) unless `dontDestroy` is set.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/Motion.h"

/// The fields (`rotate`, `X`, `Y`, `rotVal`, `moveXVal`, `moveYVal`, `moveTime`,
/// `dontDestroy`, and the circle's) are those of `motion::MoverFields`.
class MovementScript final : public eng::ComponentOf<MovementScript>, public motion::MoverFields {
public:
    float rot = 0;  ///< turning speed drawn at start, degrees per second

    void Start() override;
    void Update() override;

    /// Seconds of game time since the mover started.
    [[nodiscard]] float elapsed() const { return elapsed_; }
    /// Where the mover's own path (the circle) puts its object `t` seconds after the start,
    /// in the parent's frame; the object's place when it has no such path. A slide is the
    /// Tween's, not the mover's.
    [[nodiscard]] eng::Vec3 pathPosition(float t) const;
    /// The mover moves its object itself (a circle), rather than through a Tween.
    [[nodiscard]] bool drivesPosition() const;

private:
    void startSlide(const eng::Vec3& offset);
    eng::Vec3 place_{};  ///< the object's position at start: the circle's centre
    float rotation_ = 0;
    float elapsed_ = 0;
};
