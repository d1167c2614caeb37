/*
 * Each accepted play call becomes a voice, a read position over shared samples, and render sums
 * the voices into one mono value copied to the output channels. One mutex guards the voice list,
 * the switches, the gains and the peaks. render holds it for a whole block, so a stop, mute or
 * pause takes effect between blocks. The duck and limiter gains carry over from one block to the
 * next, so a glide continues across the border.
 */
#include "engine/audio/SoftMixer.h"
#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kDuckAttackSeconds = 0.04f;
constexpr float kDuckReleaseSeconds = 0.45f;
constexpr float kLimiterReleaseSeconds = 0.15f;

/// Per-sample factor of a one-pole glide that covers about 63 % of the way in `seconds`.
float glide(float seconds, int rate) {
    // At 44100 Hz, 0.04 s spans 1764 samples, which gives a factor of about 0.00057 per sample.
    return 1.0f - std::exp(-1.0f / (seconds * float(rate)));
}
/// `src` from `from` Hz to `to` Hz, linearly.
std::shared_ptr<const AudioClip::Samples> resample(const AudioClip::Samples& src, int from, int to) {
    auto out = std::make_shared<AudioClip::Samples>();
    // Source samples per output sample: from 22050 to 44100 Hz it is 0.5, so 100 samples become
    // 200.
    const double step = double(from) / double(to);
    const std::size_t n = std::size_t(double(src.size()) / step);
    out->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double pos = double(i) * step;
        // The last positions can lie past the last source sample (99.5 of 100 above), so both
        // neighbours are clamped and the end holds its value.
        const std::size_t a = std::min(std::size_t(pos), src.size() - 1);
        const double next = src[std::min(a + 1, src.size() - 1)];
        (*out)[i] = std::int16_t(std::lround(double(src[a]) + (next - double(src[a])) * (pos - double(a))));
    }
    return out;
}

}  // namespace

// A rate of zero or less becomes 44100, since glide and resample divide by it.
SoftMixer::SoftMixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 44100) {}

int SoftMixer::play(AudioClip& clip, float volume, bool music) {
    std::shared_ptr<const AudioClip::Samples> samples = clip.data();
    if (!samples || samples->empty() || clip.sampleRate <= 0) return -1;
    // At the mixer's rate a voice plays the clip's own samples; at another, a copy resampled
    // once (outside the lock: the audio thread mixes meanwhile) and shared while it plays.
    if (clip.sampleRate != rate_) {
        std::shared_ptr<const AudioClip::Samples> kept;
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (auto& [c, w] : cache_)
                if (c == &clip) kept = w.lock();
        }
        // `kept` is a strong reference, so the copy cannot expire between the two locks even if
        // its last voice ends.
        samples = kept ? kept : resample(*samples, clip.sampleRate, rate_);
        std::lock_guard<std::mutex> hold(lock_);
        // Replaces this clip's entry and drops those whose samples nobody holds any more, so the
        // cache does not keep dead entries.
        std::erase_if(cache_, [&](const auto& e) { return e.first == &clip || e.second.expired(); });
        cache_.emplace_back(&clip, samples);
    }
    std::lock_guard<std::mutex> hold(lock_);
    const int handle = next_++;
    voices_.push_back({handle, std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f), music, music});
    return handle;
}

void SoftMixer::stop(int handle) {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(voices_, [&](const Voice& v) { return v.handle == handle; });
}

// A finished effect counts as playing until the render call that reached its end removes it, and a
// paused one stays in the list.
bool SoftMixer::playing(int handle) const {
    std::lock_guard<std::mutex> hold(lock_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.handle == handle; });
}

void SoftMixer::stopMusic() {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(voices_, [](const Voice& v) { return v.music; });
}

void SoftMixer::setMuted(bool muted) {
    std::lock_guard<std::mutex> hold(lock_);
    muted_ = muted;
}

void SoftMixer::setPaused(bool paused) {
    std::lock_guard<std::mutex> hold(lock_);
    paused_ = paused;
}

float SoftMixer::outputPeak() const {
    std::lock_guard<std::mutex> hold(lock_);
    return outPeak_;
}

float SoftMixer::sumPeak() const {
    std::lock_guard<std::mutex> hold(lock_);
    return sumPeak_;
}

void SoftMixer::render(float* out, int frames, int channels) {
    std::lock_guard<std::mutex> hold(lock_);
    std::fill(out, out + std::size_t(frames) * std::size_t(std::max(channels, 1)), 0.0f);
    // Held under a full-screen ad: nothing advances, nothing sounds.
    if (paused_) return;
    const float duckIn = glide(kDuckAttackSeconds, rate_), duckOut = glide(kDuckReleaseSeconds, rate_);
    const float release = glide(kLimiterReleaseSeconds, rate_);
    for (int i = 0; i < frames; ++i) {
        float effects = 0, music = 0;
        bool anyEffect = false;
        for (Voice& v : voices_) {
            // Checked before reading: a loop wraps to its start, a finished effect adds nothing
            // for the rest of the block. Empty clips were refused in play, so index 0 exists.
            if (v.at >= v.samples->size()) {
                if (!v.loop) continue;
                v.at = 0;
            }
            const float s = AudioClip::toFloat((*v.samples)[v.at++]) * v.volume;
            if (v.music) {
                music += s;
            } else {
                effects += s;
                anyEffect = true;
            }
        }
        // The music steps back while an effect sounds, and comes back after.
        const float duckTarget = anyEffect ? MUSIC_DUCKED : 1.0f;
        // The fast factor applies on the way down and the slow one on the way up. From 1 towards
        // 0.35, the gain is near 0.59 after 40 ms.
        duck_ += (duckTarget - duck_) * (duckTarget < duck_ ? duckIn : duckOut);
        float sum = effects + music * duck_;
        sumPeak_ = std::max(sumPeak_, std::abs(sum));
        // Limiter: the gain drops at once to keep the sum under the ceiling, and recovers.
        const float need = std::abs(sum) > CEILING ? CEILING / std::abs(sum) : 1.0f;
        // A sum of 1.78 needs a gain of 0.5, taken on this very sample, so 0.89 comes out.
        // Recovery creeps towards 1 but is capped by what the current sample needs.
        limiter_ = std::min(need, limiter_ + (1.0f - limiter_) * release);
        sum *= limiter_;
        // Muting comes last, so voices still advance and end on time, and sumPeak_ still records
        // the mix.
        if (muted_) sum = 0;
        outPeak_ = std::max(outPeak_, std::abs(sum));
        for (int c = 0; c < channels; ++c) out[std::size_t(i) * std::size_t(channels) + std::size_t(c)] = sum;
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.at >= v.samples->size(); });
}

}  // namespace eng
