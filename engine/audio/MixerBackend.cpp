/*
 * Plays clips through SDL_mixer, converting each one to the device's own sample layout on first
 * play and reusing the result until the clip's samples change. `open` brings up the device and
 * reads its real format, which the conversion in `chunkFor` depends on. `play` hands out handles
 * that combine a channel with a generation count, and `stop` and `playing` check both before
 * touching the channel.
 */
#include "engine/audio/MixerBackend.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>
#include "engine/core/Log.h"

namespace eng {

namespace {

// Must not exceed 256, since a handle keeps the channel number in its low 8 bits.
constexpr int kChannels = 32;

// One converted clip. The chunk points into `bytes`, so both live together.
struct Converted {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    const float* data = nullptr;  // identity of the clip's samples when converted
    std::size_t count = 0;
};

template <class T>
void put(std::vector<Uint8>& out, T v) {
    Uint8 b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

void appendSample(std::vector<Uint8>& out, Uint16 format, float s) {
    // Samples beyond full scale would overflow the integer casts below.
    s = std::clamp(s, -1.0f, 1.0f);
    switch (format) {
        case AUDIO_F32SYS:
            put<float>(out, s);
            break;
        case AUDIO_S32SYS:
            put<Sint32>(out, Sint32(double(s) * 2147483647.0));
            break;
        case AUDIO_U16SYS:
            // Unsigned formats are centred on the middle of their range: -1 becomes 1, 0 becomes
            // 32768 and 1 becomes 65535.
            put<Uint16>(out, Uint16(s * 32767.0f + 32768.0f));
            break;
        case AUDIO_S8:
            put<Sint8>(out, Sint8(s * 127.0f));
            break;
        case AUDIO_U8:
            put<Uint8>(out, Uint8(s * 127.0f + 128.0f));
            break;
        default:
            put<Sint16>(out, Sint16(s * 32767.0f));
            break;
    }
}

}  // namespace

struct MixerBackend::Impl {
    int freq = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    std::unordered_map<const AudioClip*, Converted> cache;
    int generation[kChannels] = {};

    ~Impl() {
        // Channels are halted before the chunks and their bytes go, because the mixer reads that
        // memory while playing.
        Mix_HaltChannel(-1);
        for (auto& [k, c] : cache)
            if (c.chunk) Mix_FreeChunk(c.chunk);
    }

    Mix_Chunk* chunkFor(const AudioClip& clip) {
        Converted& c = cache[&clip];
        // A cached chunk is reused only while the sample buffer's address and size are unchanged;
        // otherwise the clip is converted again.
        if (c.chunk && c.data == clip.samples.data() && c.count == clip.samples.size()) return c.chunk;
        if (c.chunk) Mix_FreeChunk(c.chunk);
        c = Converted{};
        // Mix_QuickLoad_RAW takes the bytes as they are: resample and convert here.
        double step = double(clip.sampleRate) / double(freq);
        // A step below 1 stretches the clip: 22050 samples at 22050 Hz on a 44100 Hz device give
        // step 0.5 and 44100 frames. Frame 3 then reads position 1.5, halfway between samples 1
        // and 2.
        std::size_t frames = std::size_t(double(clip.samples.size()) / step);
        // Four bytes is the widest sample `appendSample` writes, so the buffer does not regrow.
        c.bytes.reserve(frames * std::size_t(channels) * 4);
        for (std::size_t i = 0; i < frames; ++i) {
            double pos = double(i) * step;
            std::size_t a = std::size_t(pos);
            float t = float(pos - double(a));
            float s0 = clip.samples[std::min(a, clip.samples.size() - 1)];
            // Past the end the last sample is held, so the final frames have a right-hand
            // neighbour to blend with.
            float s1 = clip.samples[std::min(a + 1, clip.samples.size() - 1)];
            float s = s0 + (s1 - s0) * t;
            for (int ch = 0; ch < channels; ++ch) appendSample(c.bytes, format, s);
        }
        if (c.bytes.empty()) return nullptr;
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
        c.data = clip.samples.data();
        c.count = clip.samples.size();
        return c.chunk;
    }
};

MixerBackend::MixerBackend() : impl_(std::make_unique<Impl>()) {}

MixerBackend::~MixerBackend() {
    // Uninstalled first, so sources destroyed later find no backend to call.
    if (AudioBackend::current() == this) AudioBackend::setCurrent(nullptr);
    // Halting channels and freeing chunks needs the mixer still open, so this comes before
    // Mix_CloseAudio.
    impl_.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<MixerBackend> MixerBackend::open() {
    auto tryOpen = []() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        // Undoes the init, so the second attempt starts the audio subsystem afresh and picks up
        // the driver hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    bool ok = tryOpen();
    if (!ok) {
        Log::warning(std::string("Audio: no sound device (") + Mix_GetError() + "); playing silently");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ok = tryOpen();
    }
    if (!ok) {
        Log::warning(std::string("Audio: not even the dummy driver opens: ") + Mix_GetError());
        return nullptr;
    }
    std::unique_ptr<MixerBackend> b(new MixerBackend());
    // The device may differ from the requested format, and `chunkFor` converts to what is reported
    // here.
    Mix_QuerySpec(&b->impl_->freq, &b->impl_->format, &b->impl_->channels);
    Mix_AllocateChannels(kChannels);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::info("Audio: " + std::to_string(b->impl_->freq) + " Hz, " + std::to_string(b->impl_->channels) +
              " channels on " + (driver ? driver : "?"));
    return b;
}

int MixerBackend::play(AudioClip& clip, float volume) {
    // `data()` has to run before `chunkFor`, which reads `samples` directly and would find a
    // waiting clip empty.
    if (clip.data().empty() || clip.sampleRate <= 0) return -1;
    Mix_Chunk* chunk = impl_->chunkFor(clip);
    if (!chunk) return -1;
    // Takes any free channel; with all 32 busy it returns -1 and the sound is dropped.
    int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0 || ch >= kChannels) return -1;
    Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // Pausing all channels does not hold sounds started afterwards, so a new one is paused by
    // itself.
    if (AudioBackend::paused()) Mix_Pause(ch);
    // The handle carries a generation, so a stale handle never stops a newer sound.
    int gen = impl_->generation[ch] = (impl_->generation[ch] + 1) & 0x3FFFFF;
    // Channel 3 with generation 5 gives 3 + 5 * 256 = 1283. The 22-bit generation leaves the sign
    // bit clear, so a valid handle is never negative.
    return ch | (gen << 8);
}

void MixerBackend::stop(int handle) {
    if (handle < 0) return;
    int ch = handle & 0xFF;
    if (ch < kChannels && impl_->generation[ch] == (handle >> 8)) Mix_HaltChannel(ch);
}

bool MixerBackend::playing(int handle) const {
    if (handle < 0) return false;
    int ch = handle & 0xFF;
    return ch < kChannels && impl_->generation[ch] == (handle >> 8) && Mix_Playing(ch) != 0;
}

void MixerBackend::applyMuted(bool muted) {
    // Master volume leaves the channel volumes alone, so unmuting brings each sound back at its
    // own level.
    Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

void MixerBackend::applyPaused(bool paused) {
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

int MixerBackend::sampleRate() const {
    return impl_->freq;
}
int MixerBackend::cachedClips() const {
    return int(impl_->cache.size());
}

}  // namespace eng
