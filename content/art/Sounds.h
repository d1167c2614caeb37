#pragma once
// Sound effects synthesized in code (filtered noise, pitch sweeps, envelopes), mono float
// at 44100 Hz; each clip knows its length. Made once per process and shared.
#include <vector>
#include "engine/audio/Audio.h"

namespace art {

eng::AudioClipRef swingSound();       ///< the whoosh of a thrown axe, about 0.4 s
eng::AudioClipRef fireSwingSound();   ///< a whoosh with the roar and crackle of flames
eng::AudioClipRef bossDefeatSound();  ///< a great crash and a falling chord
eng::AudioClipRef winSound();         ///< a bright rising arpeggio
eng::AudioClipRef clickSound();       ///< a short wooden tick for buttons

// Lists the axe picks one clip from at random, so repeated hits do not sound the same.
std::vector<eng::AudioClipRef> woodHitSounds();    ///< dull wooden thunks
std::vector<eng::AudioClipRef> targetHitSounds();  ///< a thunk with a splintering crack
std::vector<eng::AudioClipRef> dangerHitSounds();  ///< an explosion
std::vector<eng::AudioClipRef> wallHitSounds();    ///< a metallic clang, a stony knock
std::vector<eng::AudioClipRef> bossHitSounds();    ///< a heavy thud on an iron-rimmed shield

}  // namespace art
