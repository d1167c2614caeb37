#pragma once
// DestroySelf: removes its object `lifeline` seconds after the object first runs
// (hit effects and other short-lived things).
#include "engine/core/Component.h"

class DestroySelf final : public eng::ComponentOf<DestroySelf> {
public:
    float lifeline = 0;  ///< seconds of game time; 0 removes the object at the end of its first frame

    void Start() override;
};
