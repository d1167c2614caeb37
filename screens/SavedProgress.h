#pragma once
// The game's saved progress in the shared preferences: the running score, the best score
// and one completion value per level, keyed by the level number in decimal ("12").
// Every value is a 32-bit integer; an absent key reads 0. Beside them the stars of each won
// level and the chosen axe, under keys that are not numbers, "Score" or "BestScore", nor any
// key of the service or ad layers.
#include <cstdint>
#include <string>
#include "engine/platform/Preferences.h"

namespace SavedProgress {

inline constexpr const char* SCORE = "Score";
inline constexpr const char* BEST_SCORE = "BestScore";

/// The key of a level: its number in decimal, without leading zeros or sign.
[[nodiscard]] inline std::string levelKey(int level) {
    return std::to_string(level);
}

[[nodiscard]] inline std::int32_t score() {
    return eng::Preferences::shared().getInt(SCORE, 0);
}
inline void setScore(std::int32_t v) {
    eng::Preferences::shared().setInt(SCORE, v);
}
[[nodiscard]] inline std::int32_t bestScore() {
    return eng::Preferences::shared().getInt(BEST_SCORE, 0);
}
inline void setBestScore(std::int32_t v) {
    eng::Preferences::shared().setInt(BEST_SCORE, v);
}

/// The completion value stored under a level's name (1 once the level has been won).
[[nodiscard]] inline std::int32_t levelValue(const std::string& levelName) {
    return eng::Preferences::shared().getInt(levelName, 0);
}
inline void setLevelValue(const std::string& levelName, std::int32_t v) {
    eng::Preferences::shared().setInt(levelName, v);
}

/// Level completed: its value is exactly 1 (only then do its hits add nothing to "Score").
[[nodiscard]] inline bool levelCompleted(int level) {
    return levelValue(levelKey(level)) == 1;
}
/// The button of level n (from 1) is unlocked when level n - 1 is completed; "0" stands for
/// the level before the first.
[[nodiscard]] inline bool levelUnlocked(int level) {
    return levelCompleted(level - 1);
}

inline constexpr int LEVEL_COUNT = 100;
inline constexpr const char* STARS_PREFIX = "timberline.stars.";
inline constexpr const char* AXE_CHOICE = "timberline.axe";

/// The key of a level's stars: "timberline.stars.12".
[[nodiscard]] inline std::string starsKey(int level) {
    return STARS_PREFIX + levelKey(level);
}
/// The most stars a won level has earned (0: never won with stars), clamped to 0..3.
[[nodiscard]] inline std::int32_t levelStars(int level) {
    const std::int32_t v = eng::Preferences::shared().getInt(starsKey(level), 0);
    return v < 0 ? 0 : (v > 3 ? 3 : v);
}
/// Keeps the better of the stored and the new stars: a replay can raise them, never lower.
inline void raiseLevelStars(int level, std::int32_t stars) {
    if (stars > levelStars(level)) eng::Preferences::shared().setInt(starsKey(level), stars);
}
/// Stars of every level together.
[[nodiscard]] inline std::int32_t totalStars() {
    std::int32_t total = 0;
    for (int n = 1; n <= LEVEL_COUNT; ++n) total += levelStars(n);
    return total;
}

/// The axe the player throws, by its index in the axe table (0: the woodsman's axe).
[[nodiscard]] inline std::int32_t axeChoice() {
    return eng::Preferences::shared().getInt(AXE_CHOICE, 0);
}
inline void setAxeChoice(std::int32_t index) {
    eng::Preferences::shared().setInt(AXE_CHOICE, index);
}

}  // namespace SavedProgress
