#pragma once
// BossScript: the boss record on a boss's root (tagged "BossParent"). Data only.
#include <cstdint>
#include "engine/core/Component.h"

/// The boss record: health, damage per hit and the axes its level hands out.
class BossScript final : public eng::ComponentOf<BossScript> {
public:
    float health = 0;                  ///< remaining health; every boss hit takes `damage` off
    float damage = 0;                  ///< health lost per axe that hits the boss
    std::int32_t noOfAxeRequired = 0;  ///< axes the round grants for this boss
};
