/*
 * Keeps one installed backend plus the mute and pause flags, which live outside it so that a
 * backend installed later starts in the right state. Sources record their own start time and
 * channel handle, so they report playing even when no backend exists.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {
AudioBackend* g_backend = nullptr;
bool g_muted = false;
bool g_paused = false;
}  // namespace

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

// Judged by game time, not by the mixer: a 2-second clip started at time 10 reports true until
// time 12.
bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    return Time::time() - startedAt_ < clip->length();
}

AudioSource::~AudioSource() {
    if (channel_ >= 0 && g_backend) g_backend->stop(channel_);
}

}  // namespace eng
