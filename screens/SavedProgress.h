#pragma once
// The game's saved progress in the shared preferences: the running score, the best score
// and one completion value per level, keyed by the level number in decimal ("12").
// Every value is a 32-bit integer; an absent key reads 0.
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

}  // namespace SavedProgress
