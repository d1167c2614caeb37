#pragma once
// Stars: one to three for a won level, from the axes the round spared. A level's
// thresholds come from its numbers: the axes a round without a miss spares (its "perfect
// spare": the budget less the hits it needs), less the misses the level forgives, which the
// simulated players' measurements set per level (tools/difficulty; the casual player
// usually earns one or two stars, three take the expert's play).
#include <cstdint>

namespace LevelStars {

inline constexpr int MAX_STARS = 3;

/// Spare axes a won round needs for two and for three stars.
struct Thresholds {
    int two = 1;
    int three = 2;
    friend bool operator==(const Thresholds&, const Thresholds&) = default;
};

/// The thresholds of a level whose flawless round spares `perfectSpare` axes and that
/// forgives `forgiven` misses for three stars (two stars always forgive one more).
[[nodiscard]] constexpr Thresholds thresholdsFor(int perfectSpare, int forgiven = 0) {
    const int three = perfectSpare - (forgiven < 0 ? 0 : forgiven);
    const int t3 = three < 1 ? 1 : three;
    const int t2 = t3 - 1 < 0 ? 0 : t3 - 1;
    return {t2, t3};
}

/// Stars of a round won with `spared` axes left; a revived round earns one.
[[nodiscard]] constexpr int earned(int spared, Thresholds t, bool revived = false) {
    if (revived) return 1;
    if (spared >= t.three) return 3;
    if (spared >= t.two) return 2;
    return 1;
}

}  // namespace LevelStars
