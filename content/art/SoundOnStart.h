#pragma once
// Plays a clip once when its object starts: the sound of an effect (the win's fanfare, the
// boss's fall) travels with the effect's template and ends with it.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace art {

class SoundOnStart final : public eng::ComponentOf<SoundOnStart> {
public:
    eng::AudioClipRef clip;
    float volume = 1.0f;  ///< 0..1

    void Start() override;
};

}  // namespace art
