#pragma once
// MovementScript: turns its object steadily about its own z axis and/or slides it back and
// forth along its own x or y axis with a ping-pong Tween on the same object. An axe hit
// removes both unless `dontDestroy` is set.
#include <utility>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class MovementScript final : public eng::ComponentOf<MovementScript> {
public:
    bool rotate = false;               ///< turn the object every frame
    bool X = false;                    ///< slide along the object's own x axis
    bool Y = false;                    ///< slide along its own y axis (only when X is false)
    std::pair<float, float> rotVal{};  ///< (minimum, maximum) turning speed, degrees per second
    float moveXVal = 0;                ///< length of the x slide, world units
    float moveYVal = 0;                ///< length of the y slide, world units
    float moveTime = 0;                ///< seconds for one pass of the slide
    float rot = 0;                     ///< turning speed drawn at start, degrees per second
    bool dontDestroy = false;          ///< an axe hit leaves this mover and its slide running

    void Start() override;
    void Update() override;

private:
    void startSlide(const eng::Vec3& offset);
};
