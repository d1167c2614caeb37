// The synthesized sounds and the SDL_mixer backend on SDL's dummy driver (CI has no sound
// card): every clip has a length and audible, unclipped samples; handles stop only their
// own sound.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include "content/art/Sounds.h"
#include "engine/audio/MixerBackend.h"

namespace {

std::vector<eng::AudioClipRef> allClips() {
    std::vector<eng::AudioClipRef> v{art::swingSound(), art::fireSwingSound(), art::bossDefeatSound(), art::winSound(),
                                     art::clickSound()};
    for (auto list : {art::woodHitSounds(), art::targetHitSounds(), art::dangerHitSounds(), art::wallHitSounds(),
                      art::bossHitSounds()})
        v.insert(v.end(), list.begin(), list.end());
    return v;
}

TEST(SoundTest, EveryClipHasALengthAndAudibleSamples) {
    for (const auto& clip : allClips()) {
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.1f) << clip->name;
        EXPECT_LT(clip->length(), 2.5f) << clip->name;
        const float declared = clip->length();  // known before the samples are made
        const auto& samples = clip->data();
        ASSERT_TRUE(samples) << clip->name;
        EXPECT_EQ(samples->size(), clip->frames) << clip->name << ": as many samples as declared";
        EXPECT_FLOAT_EQ(clip->length(), declared) << clip->name;
        float peak = 0, energy = 0;
        for (std::int16_t v : *samples) {
            const float s = eng::AudioClip::toFloat(v);
            peak = std::max(peak, std::abs(s));
            energy += s * s;
        }
        EXPECT_GT(peak, 0.3f) << clip->name;
        EXPECT_LE(peak, 1.0f) << clip->name;
        EXPECT_GT(std::sqrt(energy / float(samples->size())), 0.01f) << clip->name;
        EXPECT_LT(std::abs(eng::AudioClip::toFloat(samples->back())), 0.01f) << clip->name << " ends with a click";
    }
}

TEST(SoundTest, TheMixerPlaysOnTheDummyDriverAndStopsOnlyItsOwnSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = eng::MixerBackend::open();
    ASSERT_TRUE(mixer);
    int a = mixer->play(*art::swingSound(), 1.0f);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(mixer->playing(a));
    mixer->stop(a);
    EXPECT_FALSE(mixer->playing(a));
    // Channels are reused: the old handle must not stop the sound now on its channel.
    int b = mixer->play(*art::winSound(), 0.5f);
    ASSERT_GE(b, 0);
    mixer->stop(a);
    EXPECT_TRUE(mixer->playing(b));
    mixer->play(*art::swingSound(), 1.0f);
    EXPECT_EQ(mixer->cachedClips(), 2);  // converted once per clip
}

}  // namespace
