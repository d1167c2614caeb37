/*
 * Connects the engine's audio interface to SDL_mixer, used here just to open the device and call
 * back for sound. Play, stop, mute and pause requests are forwarded to a SoftMixer. Whenever the
 * device needs more, Impl::fill renders a block of floats from that mixer and converts it to the
 * device's format. open() is the way to get a working backend, since the constructor alone leaves
 * the mixer unset.
 */
#include "engine/audio/MixerBackend.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "engine/audio/SoftMixer.h"
#include "engine/core/Log.h"

namespace eng {

struct MixerBackend::Impl {
    int freq = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    std::unique_ptr<SoftMixer> mixer;
    // Kept between callbacks, so its memory is reused once it has reached the device's block size.
    std::vector<float> block;
    std::vector<const AudioClip*> clips;  ///< clips played so far (tests count them)

    /// SDL_mixer's music hook: the whole mix is ours, written in the device's format.
    static void fill(void* self, Uint8* stream, int bytes) {
        // SDL calls this on its audio thread. The byte count covers all channels: 4096 bytes of
        // 16-bit stereo are 1024 frames.
        auto* impl = static_cast<Impl*>(self);
        const int sampleBytes = SDL_AUDIO_BITSIZE(impl->format) / 8;
        const int frames = bytes / (sampleBytes * impl->channels);
        impl->block.resize(std::size_t(frames) * std::size_t(impl->channels));
        impl->mixer->render(impl->block.data(), frames, impl->channels);
        for (std::size_t i = 0; i < impl->block.size(); ++i) {
            // Loud sounds together may exceed full scale; without the clamp the integer
            // conversions below would overflow.
            const float s = std::clamp(impl->block[i], -1.0f, 1.0f);
            Uint8* at = stream + i * std::size_t(sampleBytes);
            switch (impl->format) {
                case AUDIO_F32SYS:
                    std::memcpy(at, &s, 4);
                    break;
                case AUDIO_S32SYS: {
                    // Computed in double because a float cannot hold 2147483647 and would round it
                    // up past the largest Sint32.
                    const Sint32 v = Sint32(double(s) * 2147483647.0);
                    std::memcpy(at, &v, 4);
                    break;
                }
                case AUDIO_U16SYS: {
                    // Unsigned formats have silence in the middle: -1 gives 1, 0 gives 32768 and 1
                    // gives 65535.
                    const Uint16 v = Uint16(s * 32767.0f + 32768.0f);
                    std::memcpy(at, &v, 2);
                    break;
                }
                case AUDIO_S8:
                    *reinterpret_cast<Sint8*>(at) = Sint8(s * 127.0f);
                    break;
                case AUDIO_U8:
                    *at = Uint8(s * 127.0f + 128.0f);
                    break;
                default: {
                    const Sint16 v = Sint16(s * 32767.0f);
                    std::memcpy(at, &v, 2);
                    break;
                }
            }
        }
    }
};

MixerBackend::MixerBackend() : impl_(std::make_unique<Impl>()) {}

MixerBackend::~MixerBackend() {
    // The order matters: first no new requests arrive, then the hook is removed, and only then is
    // Impl freed, because fill works on a raw pointer to it.
    if (AudioBackend::current() == this) AudioBackend::setCurrent(nullptr);
    Mix_HookMusic(nullptr, nullptr);
    impl_.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<MixerBackend> MixerBackend::open() {
    auto tryOpen = []() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        // Undoes the successful init, so that the next attempt starts the subsystem afresh and
        // picks its driver again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    bool ok = tryOpen();
    if (!ok) {
        Log::warning(std::string("Audio: no sound device (") + Mix_GetError() + "); playing silently");
        // Must be set before the second attempt, as SDL reads the hint when the audio subsystem
        // starts.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ok = tryOpen();
    }
    if (!ok) {
        Log::warning(std::string("Audio: not even the dummy driver opens: ") + Mix_GetError());
        return nullptr;
    }
    std::unique_ptr<MixerBackend> b(new MixerBackend());
    Impl& impl = *b->impl_;
    // The device may have opened with other values than those asked for, so the mixer and fill use
    // what it reports.
    Mix_QuerySpec(&impl.freq, &impl.format, &impl.channels);
    impl.mixer = std::make_unique<SoftMixer>(impl.freq);
    // Hooked last, since fill may run at once and needs the mixer. Impl lives on the heap, so its
    // address holds when the backend's pointer is moved to the caller.
    Mix_HookMusic(&Impl::fill, &impl);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::info("Audio: " + std::to_string(impl.freq) + " Hz, " + std::to_string(impl.channels) + " channels on " +
              (driver ? driver : "?"));
    return b;
}

int MixerBackend::play(AudioClip& clip, float volume) {
    // Lists each clip once however often it plays; loops started by playMusic are not entered.
    if (std::find(impl_->clips.begin(), impl_->clips.end(), &clip) == impl_->clips.end()) impl_->clips.push_back(&clip);
    return impl_->mixer->play(clip, volume, false);
}

int MixerBackend::playMusic(AudioClip& clip, float volume) {
    return impl_->mixer->play(clip, volume, true);
}

void MixerBackend::stop(int handle) {
    impl_->mixer->stop(handle);
}

bool MixerBackend::playing(int handle) const {
    return impl_->mixer->playing(handle);
}

void MixerBackend::applyMuted(bool muted) {
    impl_->mixer->setMuted(muted);
}

void MixerBackend::applyPaused(bool paused) {
    impl_->mixer->setPaused(paused);
}

int MixerBackend::sampleRate() const {
    return impl_->freq;
}
int MixerBackend::cachedClips() const {
    return int(impl_->clips.size());
}

SoftMixer& MixerBackend::mixer() {
    return *impl_->mixer;
}

}  // namespace eng
