#pragma once
// SoftMixer: the game's own mix of every playing sound, summed in floats: effects at their
// volumes, the music loop under them (ducked while effects sound), the player's switch and
// the ad pause, and a limiter on the sum so the output never clips. Device-free: the SDL
// backend pulls blocks from it on the audio thread, tests render it directly.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include "engine/audio/Audio.h"

namespace eng {

class SoftMixer {
public:
    explicit SoftMixer(int sampleRate = 44100);

    /// Starts `clip` (its samples made now, on the caller's thread) once, or looping; returns
    /// a handle (never reused) or -1.
    int play(AudioClip& clip, float volume, bool music = false);
    void stop(int handle);
    [[nodiscard]] bool playing(int handle) const;
    /// Ends every voice on the music bus.
    void stopMusic();

    void setMuted(bool muted);
    void setPaused(bool paused);

    /// Mixes `frames` frames into `out`, `channels` interleaved floats each, in [-1, 1].
    void render(float* out, int frames, int channels);

    /// The loudest output sample so far (absolute), and the loudest sum before the limiter.
    [[nodiscard]] float outputPeak() const;
    [[nodiscard]] float sumPeak() const;
    [[nodiscard]] int sampleRate() const { return rate_; }

    /// Music's gain while effects sound, and at rest.
    static constexpr float MUSIC_DUCKED = 0.35f;
    /// The limiter's ceiling: the output stays below it.
    static constexpr float CEILING = 0.89f;  // -1 dBFS

private:
    struct Voice {
        int handle;
        std::shared_ptr<const AudioClip::Samples> samples;  ///< the clip's own, or resampled to the mixer's rate
        std::size_t at = 0;
        float volume = 1;
        bool loop = false;
        bool music = false;
    };
    mutable std::mutex lock_;
    int rate_;
    int next_ = 1;
    std::vector<Voice> voices_;
    bool muted_ = false;
    bool paused_ = false;
    float duck_ = 1;     ///< the music bus's gain now
    float limiter_ = 1;  ///< the limiter's gain now
    float outPeak_ = 0, sumPeak_ = 0;
    /// Clips at another rate, resampled once while any voice plays them.
    std::vector<std::pair<const AudioClip*, std::weak_ptr<const AudioClip::Samples>>> cache_;
};

}  // namespace eng
