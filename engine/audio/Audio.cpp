/*
 * Holds the device-independent side of sound: clips that make their samples on demand, the
 * process-wide music loop, the mute and pause switches, and sources. Requests go to the current
 * backend if there is one, and state is recorded either way, so a backend installed later can be
 * brought up to date.
 */
#include "engine/audio/Audio.h"
#include <algorithm>
#include <cmath>
#include "engine/core/Engine.h"

namespace eng {

namespace {
std::shared_ptr<const AudioClip::Samples> toSamples(const std::vector<float>& values) {
    auto out = std::make_shared<AudioClip::Samples>(values.size());
    // Clamping first keeps the value within 16 bits; 0.5 becomes 16384.
    for (std::size_t i = 0; i < values.size(); ++i)
        (*out)[i] = std::int16_t(std::lround(std::clamp(values[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}
}  // namespace

void AudioClip::setSamples(const std::vector<float>& values) {
    samples_ = toSamples(values);
    frames = values.size();
}

const std::shared_ptr<const AudioClip::Samples>& AudioClip::data() {
    // Later calls skip this and return the stored samples. frames is not set here, so a clip with
    // a synthesizer needs it filled in beforehand for length() to be right.
    std::call_once(made_, [&] {
        if (!synthesizer) return;
        samples_ = toSamples(synthesizer());
        synthesizer = nullptr;
    });
    return samples_;
}

namespace {
AudioBackend* g_backend = nullptr;
bool g_muted = false;
bool g_paused = false;
AudioClipRef g_music;
float g_musicVolume = 0;
AudioBackend* g_musicBackend = nullptr;  ///< the backend the loop plays on
int g_musicHandle = -1;
}  // namespace

void Music::play(const AudioClipRef& clip, float volume) {
    const bool same = clip == g_music && g_musicBackend == g_backend && g_backend && g_backend->playing(g_musicHandle);
    g_music = clip;
    g_musicVolume = volume;
    if (same) return;
    // A handle means something only to the backend that issued it, so it is not passed to a
    // different one.
    if (g_musicBackend == g_backend && g_backend && g_musicHandle >= 0) g_backend->stop(g_musicHandle);
    g_musicHandle = clip && g_backend ? g_backend->playMusic(*clip, volume) : -1;
    g_musicBackend = g_backend;
}

void Music::stop() {
    if (g_musicBackend == g_backend && g_backend && g_musicHandle >= 0) g_backend->stop(g_musicHandle);
    g_music.reset();
    g_musicHandle = -1;
}

AudioClipRef Music::current() {
    return g_music;
}

AudioBackend* AudioBackend::current() {
    return g_backend;
}
void AudioBackend::setCurrent(AudioBackend* b) {
    g_backend = b;
    if (b) {
        b->applyMuted(g_muted);
        b->applyPaused(g_paused);
    }
}

void AudioBackend::setMuted(bool muted) {
    g_muted = muted;
    if (g_backend) g_backend->applyMuted(muted);
}
bool AudioBackend::muted() {
    return g_muted;
}

void AudioBackend::setPaused(bool paused) {
    if (g_paused == paused) return;
    g_paused = paused;
    if (g_backend) g_backend->applyPaused(paused);
}
bool AudioBackend::paused() {
    return g_paused;
}

void AudioSource::play() {
    // A source holds one channel, so a replay cuts off its previous sound.
    stop();
    ++playCount_;
    playing_ = true;
    startedAt_ = Time::time();
    if (clip && g_backend) channel_ = g_backend->play(*clip, volume);
}

void AudioSource::stop() {
    if (channel_ >= 0 && g_backend) g_backend->stop(channel_);
    channel_ = -1;
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    // Judged by game time, not by the device, so it works without one: 22050 frames at 44100 Hz
    // started at 3.0 count as playing until 3.5.
    return Time::time() - startedAt_ < clip->length();
}

AudioSource::~AudioSource() {
    if (channel_ >= 0 && g_backend) g_backend->stop(channel_);
}

}  // namespace eng
