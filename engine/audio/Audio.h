#pragma once
// Audio clips and sources. A clip knows its length in seconds; a source plays one clip.
// Without an audio device (headless, CI) sources keep their state and play silently.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Component.h"

namespace eng {

/// Mono 32-bit float samples synthesized in code.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};
using AudioClipRef = std::shared_ptr<AudioClip>;

/// What plays sound; the SDL_mixer backend registers itself, headless runs have none.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts a clip; returns a channel handle or -1.
    virtual int play(const AudioClip& clip, float volume) = 0;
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

class AudioSource : public ComponentOf<AudioSource> {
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
