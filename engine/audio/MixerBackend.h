#pragma once
// Sound through SDL2_mixer's device: the whole mix is the game's own (SoftMixer: effects,
// the music loop ducked under them, a limiter), handed to SDL_mixer as its music stream in
// the device's format (rate, sample type, channels as Mix_QuerySpec reports them).
#include <memory>
#include "engine/audio/Audio.h"

namespace eng {

class SoftMixer;

class MixerBackend : public AudioBackend {
public:
    /// Opens the audio device; without one, SDL's dummy driver (silent, but clips still
    /// "play" for their length). nullptr (logged) when neither opens.
    [[nodiscard]] static std::unique_ptr<MixerBackend> open();
    ~MixerBackend() override;

    int play(AudioClip& clip, float volume) override;
    int playMusic(AudioClip& clip, float volume) override;
    void stop(int channel) override;
    bool playing(int channel) const override;

    void applyMuted(bool muted) override;
    void applyPaused(bool paused) override;

    /// Device sample rate in Hz, as opened.
    int sampleRate() const;
    /// Distinct effect clips played so far.
    int cachedClips() const;
    SoftMixer& mixer();

private:
    MixerBackend();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
