#pragma once
// The player's sound switch, kept in the preferences. Its key is not a number, nor "Score"
// or "BestScore", nor any key of the service or ad layers, so no game key can meet it.
#include "engine/audio/Audio.h"
#include "engine/platform/Preferences.h"

namespace SoundSetting {

inline constexpr const char* KEY = "timberline.soundoff";

/// Sound is on unless the player turned it off (an absent key reads 0: on).
[[nodiscard]] inline bool on() {
    return eng::Preferences::shared().getInt(KEY, 0) == 0;
}
/// Mutes or unmutes every sound as the stored setting says.
inline void apply() {
    eng::AudioBackend::setMuted(!on());
}
inline void set(bool soundOn) {
    eng::Preferences::shared().setInt(KEY, soundOn ? 0 : 1);
    apply();
}

}  // namespace SoundSetting
