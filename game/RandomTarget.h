#pragma once
// RandomTarget: at start shows one of the first three children, chosen at random, and
// hides the other managed children.
#include "engine/core/Component.h"

class RandomTarget final : public eng::ComponentOf<RandomTarget> {
public:
    float childCount = 4;  ///< leading children managed: each with an index below it is hidden unless chosen

    void Start() override;
};
