#pragma once
// Audio clips and sources. A clip knows its length in seconds; a source plays one clip.
// Without an audio device (headless, CI) sources keep their state and play silently.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "engine/core/Component.h"

namespace eng {

/// Mono samples synthesized in code, kept as 16-bit: the device plays 16-bit, and floats
/// would double the memory of the music loops for nothing audible.
struct AudioClip {
    using Samples = std::vector<std::int16_t>;
    std::string name;
    int sampleRate = 44100;
    /// Makes the samples (floats in [-1, 1]) at the first `data()` instead of up front.
    std::function<std::vector<float>()> synthesizer;
    std::size_t frames = 0;  ///< how many samples there are (or the waiting synthesizer makes)
    /// Seconds, known before the samples are made.
    float length() const { return sampleRate > 0 ? float(frames) / float(sampleRate) : 0.0f; }
    /// Sets the samples at once from floats in [-1, 1] (instead of a synthesizer).
    void setSamples(const std::vector<float>& values);
    /// The samples, synthesized first when a synthesizer is waiting; safe from any thread.
    /// Shared: a voice playing them keeps them.
    const std::shared_ptr<const Samples>& data();
    /// True once the samples exist (set, or synthesized).
    [[nodiscard]] bool made() const { return samples_ != nullptr; }
    /// A sample as a float in [-1, 1].
    static float toFloat(std::int16_t s) { return float(s) * (1.0f / 32767.0f); }

private:
    std::shared_ptr<const Samples> samples_;
    std::once_flag made_;
};
using AudioClipRef = std::shared_ptr<AudioClip>;

/// What plays sound; the SDL_mixer backend registers itself, headless runs have none.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts a clip (making its samples if they wait for their first play); returns a
    /// channel handle or -1.
    virtual int play(AudioClip& clip, float volume) = 0;
    /// Starts `clip` on the music bus, looping until stopped (ducked under effects); -1
    /// when the backend plays no music.
    virtual int playMusic(AudioClip& /*clip*/, float /*volume*/) { return -1; }
    virtual void stop(int channel) = 0;
    virtual bool playing(int channel) const = 0;
    static AudioBackend* current();
    /// Installs `b` and hands it the current mute and pause states.
    static void setCurrent(AudioBackend* b);

    /// The player's sound switch: silences everything, now and later, until unmuted.
    static void setMuted(bool muted);
    static bool muted();
    /// Holds every playing sound (a full-screen ad is up) until released.
    static void setPaused(bool paused);
    static bool paused();

protected:
    virtual void applyMuted(bool /*muted*/) {}
    virtual void applyPaused(bool /*paused*/) {}
};

/// The one music loop of the process: a new scene that asks for the loop already playing
/// lets it play on, another loop replaces it.
namespace Music {
void play(const AudioClipRef& clip, float volume);
void stop();
/// The loop asked for last (also without a backend, headless).
[[nodiscard]] AudioClipRef current();
}  // namespace Music

/// Asks for its scene's music loop when the scene starts.
class MusicTrack final : public ComponentOf<MusicTrack> {
public:
    AudioClipRef clip;
    float volume = 0.5f;
    void Start() override { Music::play(clip, volume); }
};

class AudioSource final : public ComponentOf<AudioSource> {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    void play();
    void stop();
    /// True from play() until stop() or the clip's length in game time has passed.
    bool isPlaying() const;
    /// Number of times play() was called (tests).
    int playCount() const { return playCount_; }
    ~AudioSource() override;
    AudioSource() = default;
    AudioSource(const AudioSource& o) : ComponentOf(o), clip(o.clip), volume(o.volume) {}

private:
    int channel_ = -1;
    double startedAt_ = -1;
    bool playing_ = false;
    int playCount_ = 0;
};

}  // namespace eng
