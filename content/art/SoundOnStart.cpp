/*
 * Reuses the object's audio source or adds one, then plays the clip; without a clip nothing is
 * created.
 */
#include "content/art/SoundOnStart.h"
#include "engine/core/GameObject.h"

namespace art {

void SoundOnStart::Start() {
    if (!clip) return;
    auto* source = getComponent<eng::AudioSource>();
    if (!source) source = &gameObject().addComponent<eng::AudioSource>();
    source->clip = clip;
    source->volume = volume;
    source->play();
}

}  // namespace art
