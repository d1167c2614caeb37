#pragma once
// The game's two music loops, composed in code when first played (as the sounds are):
// a calm one for the menus and a livelier one for the levels. Each loops seamlessly: the
// notes that ring past the end are folded back onto its start.
#include "engine/audio/Audio.h"

namespace art {

eng::AudioClipRef menuMusic();   ///< 80 beats a minute, 8 bars: pads, a soft arpeggio, a low bass
eng::AudioClipRef levelMusic();  ///< 116 beats a minute, 8 bars: plucked arpeggio, bass, a light beat

}  // namespace art
