#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {
AudioBackend* g_backend = nullptr;
}

AudioBackend* AudioBackend::current() { return g_backend; }
void AudioBackend::setCurrent(AudioBackend* b) { g_backend = b; }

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

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    return Time::time() - startedAt_ < clip->length();
}

AudioSource::~AudioSource() {
    if (channel_ >= 0 && g_backend) g_backend->stop(channel_);
}

}  // namespace eng
