#include "content/art/Music.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

float midiHz(int note) {
    return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f);
}

struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed * 2654435761u + 7) {}
    float next() {  // [-1, 1)
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 23) - 1.0f;
    }
};

/// A loop of `seconds`; what rings past its end is added onto its start.
class Loop {
public:
    explicit Loop(float seconds) : n_(std::size_t(seconds * kRate)), buf_(n_, 0.0f) {}
    /// Adds `voice(t)` for `length` seconds from `start` (seconds into the loop).
    template <class F>
    void add(float start, float length, F voice) {
        const std::size_t from = std::size_t(start * kRate), count = std::size_t(length * kRate);
        for (std::size_t i = 0; i < count; ++i) buf_[(from + i) % n_] += voice(float(i) / kRate);
    }
    std::vector<float> finish(float peak) {
        float top = 1e-6f;
        for (float v : buf_) top = std::max(top, std::abs(v));
        for (float& v : buf_) v *= peak / top;
        return std::move(buf_);
    }
    [[nodiscard]] std::size_t frames() const { return n_; }

private:
    std::size_t n_;
    std::vector<float> buf_;
};

// --- instruments: each a voice called once a sample, from the note's start --------------

/// A sine by rotation, one sample a call: the loops hold millions of samples, and a
/// std::sin for each was most of the time it took to compose them.
class Sine {
public:
    explicit Sine(float hz, float phase = 0)
        : c_(std::cos(double(phase))),
          s_(std::sin(double(phase))),
          rc_(std::cos(double(kTau * hz) / kRate)),
          rs_(std::sin(double(kTau * hz) / kRate)) {}
    float next() {
        const double v = s_, c = c_ * rc_ - s_ * rs_;
        s_ = s_ * rc_ + c_ * rs_;
        c_ = c;
        return float(v);
    }

private:
    double c_, s_, rc_, rs_;
};

/// exp(-t / tau), one sample a call.
class Decay {
public:
    explicit Decay(float tau) : r_(std::exp(-1.0 / (double(tau) * kRate))) {}
    float next() {
        const double v = v_;
        v_ *= r_;
        return float(v);
    }

private:
    double v_ = 1, r_;
};

/// Marimba-like: a sine with a quickly fading octave and a soft strike.
class Pluck {
public:
    Pluck(float hz, float decay) : a_(hz), b_(hz * 2), c_(hz * 4.01f), e_(decay), e2_(0.08f), e3_(0.03f) {}
    float operator()(float t) {
        const float e = e_.next() * std::min(1.0f, t / 0.004f);
        return e * (a_.next() + 0.3f * b_.next() * e2_.next() + 0.08f * c_.next() * e3_.next());
    }

private:
    Sine a_, b_, c_;
    Decay e_, e2_, e3_;
};

/// A warm pad: three slightly detuned sines, slow in and out over `length`.
class Pad {
public:
    Pad(float hz, float length) : a_(hz), b_(hz * 1.003f, 1.0f), c_(hz * 2.002f, 2.0f), length_(length) {}
    float operator()(float t) {
        const float in = std::min(1.0f, t / 0.6f), out = std::min(1.0f, std::max(0.0f, (length_ - t) / 0.8f));
        return in * out * (a_.next() + 0.6f * b_.next() + 0.4f * c_.next()) / 2.0f;
    }

private:
    Sine a_, b_, c_;
    float length_;
};

/// A round bass: a sine with a touch of its second harmonic.
class Bass {
public:
    Bass(float hz, float length) : a_(hz), b_(hz * 2), e_(0.9f), length_(length) {}
    float operator()(float t) {
        const float e = std::min(1.0f, t / 0.01f) * std::min(1.0f, std::max(0.0f, (length_ - t) / 0.05f));
        return e * (a_.next() + 0.25f * b_.next()) * e_.next();
    }

private:
    Sine a_, b_;
    Decay e_;
    float length_;
};

float kick(float t) {
    return std::sin(kTau * (50 + 90 * std::exp(-t / 0.03f)) * t) * std::exp(-t / 0.12f);
}

// Chords as MIDI notes of root, third and fifth.
struct Chord {
    int notes[3];
};

eng::AudioClipRef makeTrack(const char* name, float seconds, std::vector<float> (*compose)()) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = name;
    c->sampleRate = kRate;
    c->frames = std::size_t(seconds * kRate);
    c->synthesizer = compose;
    return c;
}

constexpr float kMenuBpm = 80;
constexpr float kLevelBpm = 116;
constexpr int kBars = 8;

std::vector<float> composeMenu() {
    const float beat = 60.0f / kMenuBpm, bar = beat * 4;
    Loop loop(bar * kBars);
    // C, A minor, F, G, twice; the second time ending on a suspended G.
    const Chord chords[] = {{{60, 64, 67}}, {{57, 60, 64}}, {{53, 57, 60}}, {{55, 59, 62}},
                            {{60, 64, 67}}, {{57, 60, 64}}, {{53, 57, 60}}, {{55, 60, 62}}};
    for (int b = 0; b < kBars; ++b) {
        const float t0 = float(b) * bar;
        const Chord& ch = chords[b];
        for (int note : ch.notes)
            loop.add(t0, bar + 0.6f, [v = Pad(midiHz(note), bar + 0.6f)](float t) mutable { return 0.22f * v(t); });
        loop.add(t0, bar, [v = Bass(midiHz(ch.notes[0] - 24), bar)](float t) mutable { return 0.5f * v(t); });
        // A slow arpeggio up and down the chord, an octave up, in eighths.
        const int order[] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int k = 0; k < 8; ++k) {
            const int note = ch.notes[order[k]] + 12 + (k == 2 ? 12 : 0);
            loop.add(t0 + float(k) * beat * 0.5f, 1.4f,
                     [v = Pluck(midiHz(note), 0.45f)](float t) mutable { return 0.28f * v(t); });
        }
    }
    return loop.finish(0.6f);
}

std::vector<float> composeLevel() {
    const float beat = 60.0f / kLevelBpm, bar = beat * 4;
    Loop loop(bar * kBars);
    // A minor, F, C, G, twice.
    const Chord chords[] = {{{57, 60, 64}}, {{53, 57, 60}}, {{60, 64, 67}}, {{55, 59, 62}},
                            {{57, 60, 64}}, {{53, 57, 60}}, {{60, 64, 67}}, {{55, 59, 62}}};
    // A pentatonic tune over the second half, picked once from a fixed seed.
    const int scale[] = {69, 72, 74, 76, 79, 81};
    Rng rng(26);
    for (int b = 0; b < kBars; ++b) {
        const float t0 = float(b) * bar;
        const Chord& ch = chords[b];
        // Sixteenth arpeggio, bouncing through the chord.
        const int order[] = {0, 1, 2, 1};
        for (int k = 0; k < 16; ++k) {
            const int note = ch.notes[order[k % 4]] + 12 + (k % 8 == 6 ? 12 : 0);
            const float accent = k % 4 == 0 ? 1.0f : 0.7f;
            loop.add(t0 + float(k) * beat * 0.25f, 0.5f,
                     [v = Pluck(midiHz(note), 0.16f), accent](float t) mutable { return 0.2f * accent * v(t); });
        }
        // Bass in eighths: root, root, fifth, root.
        for (int k = 0; k < 8; ++k) {
            const int note = (k % 4 == 2 ? ch.notes[2] : ch.notes[0]) - 24;
            loop.add(t0 + float(k) * beat * 0.5f, beat * 0.45f,
                     [v = Bass(midiHz(note), beat * 0.45f)](float t) mutable { return 0.45f * v(t); });
        }
        // Kick on one and three, a soft tick of noise on the off-beats.
        for (int k = 0; k < 4; ++k) {
            if (k % 2 == 0) loop.add(t0 + float(k) * beat, 0.3f, [](float t) { return 0.55f * kick(t); });
            Rng tick(std::uint32_t(b * 4 + k));
            loop.add(t0 + (float(k) + 0.5f) * beat, 0.05f,
                     [tick](float t) mutable { return 0.08f * tick.next() * std::exp(-t / 0.012f); });
        }
        if (b >= 4) {
            for (int k = 0; k < 4; ++k) {
                const int note = scale[std::size_t((rng.next() + 1.0f) * 2.99f)];
                loop.add(t0 + float(k) * beat, beat * 1.5f,
                         [v = Pluck(midiHz(note), 0.35f)](float t) mutable { return 0.3f * v(t); });
            }
        }
    }
    return loop.finish(0.6f);
}

}  // namespace

eng::AudioClipRef menuMusic() {
    static auto c = makeTrack("music_menu", 60.0f / kMenuBpm * 4 * kBars, &composeMenu);
    return c;
}

eng::AudioClipRef levelMusic() {
    static auto c = makeTrack("music_level", 60.0f / kLevelBpm * 4 * kBars, &composeLevel);
    return c;
}

}  // namespace art
