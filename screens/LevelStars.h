#pragma once
// Stars: one to three for a won level, from what the round left. A level's thresholds come
// from its numbers and from the simulated players' play (tools/difficulty measures them and
// writes assets/levels/stars.txt): two stars for a round that spared the axes of a flawless
// round less one, three for one that spared them all (its "perfect spare": the budget less
// the hits it needs) less the misses the level forgives, and, where the level asks for it,
// was won within its three-star time. So the casual player usually earns one or two stars
// and three take the expert's play.
#include <cstdint>

namespace LevelStars {

inline constexpr int MAX_STARS = 3;

/// What a won round needs for two and for three stars.
struct Thresholds {
    int two = 1;        ///< spare axes for two stars
    int three = 2;      ///< spare axes for three stars
    float seconds = 0;  ///< three stars also ask the round's clock to show at most this; 0: no time asked
    friend bool operator==(const Thresholds&, const Thresholds&) = default;
};

/// The thresholds of a level whose flawless round spares `perfectSpare` axes, that forgives
/// `forgiven` misses for three stars (two stars always forgive one more) and asks three stars
/// to be won within `seconds` (0: at any time).
[[nodiscard]] constexpr Thresholds thresholdsFor(int perfectSpare, int forgiven = 0, float seconds = 0) {
    const int three = perfectSpare - (forgiven < 0 ? 0 : forgiven);
    const int t3 = three < 1 ? 1 : three;
    const int t2 = t3 - 1 < 0 ? 0 : t3 - 1;
    return {t2, t3, seconds > 0 ? seconds : 0};
}

/// Stars of a round won with `spared` axes left after `roundSeconds` on its clock; a revived
/// round earns one.
[[nodiscard]] constexpr int earned(int spared, Thresholds t, bool revived = false, float roundSeconds = 0) {
    if (revived) return 1;
    if (spared >= t.three && (t.seconds <= 0 || roundSeconds <= t.seconds)) return 3;
    if (spared >= t.two) return 2;
    return 1;
}

}  // namespace LevelStars
