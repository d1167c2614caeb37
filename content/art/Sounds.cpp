/*
 * Synthesizes sound effects from sines, filtered noise and decay envelopes. Each public function
 * builds its clip or clips once, in a function-local static, and later calls return the same refs.
 * A clip is a per-sample function wrapped by make, which evaluates it in time order, then scales
 * and fades the result. Noise generators and filters are captured by value in mutable lambdas, so
 * each clip advances its own copies and clips don't disturb each other.
 */
#include "content/art/Sounds.h"
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace art {

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed * 2654435761u + 1) {}
    float next() {
        s = s * 1664525u + 1013904223u;
        // The low 8 bits are dropped, as they repeat soonest in this kind of generator; the other
        // 24 give values from -1 up to but not including 1.
        return float(s >> 8) / float(1 << 23) - 1.0f;
    }
};

// Chamberlin state-variable filter: band-pass and low-pass outputs from one input.
struct Svf {
    // State from the previous sample: one filter serves one signal, stepped once per sample in
    // order.
    float lp = 0, bp = 0;
    float step(float x, float freq, float damping) {
        // The cap of about 6785 Hz holds f near 0.93 at most; much higher values would make the
        // filter unstable.
        float f = 2 * std::sin(3.14159265f * std::min(freq, kRate / 6.5f) / kRate);
        lp += f * bp;
        float hp = x - lp - damping * bp;
        bp += f * hp;
        return bp;
    }
};

float env(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// `level` is the clip's peak: whooshes sit under the hits, explosions on top. The samples are
// made at the clip's first play (a headless run never plays); `fn` keeps its own state.
eng::AudioClipRef make(const std::string& name, float seconds, std::function<float(float t, int i)> fn,
                       float level = 0.85f) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = name;
    c->sampleRate = kRate;
    const int n = int(seconds * kRate);
    c->frames = std::size_t(n);
    c->synthesizer = [n, fn = std::move(fn), level] {
        std::vector<float> samples(static_cast<std::size_t>(n));
        // A tiny floor instead of 0, so an all-silent clip doesn't divide by zero.
        float peak = 1e-6f;
        for (int i = 0; i < n; ++i) {
            float v = fn(float(i) / kRate, i);
            samples[std::size_t(i)] = v;
            peak = std::max(peak, std::abs(v));
        }
        // Normalize, soften the peaks, and fade the last few milliseconds so nothing clicks.
        float gain = 0.85f / peak;
        for (int i = 0; i < n; ++i) {
            // The loudest sample becomes tanh(1.02) / tanh(1.2), about 0.92, then times level:
            // about 0.78 at the default 0.85.
            float v = std::tanh(samples[std::size_t(i)] * gain * 1.2f) / std::tanh(1.2f);
            // 0.006 s is about 265 samples, so only these are scaled, down to about 1/265 at the
            // last.
            float tail = std::min(1.0f, float(n - i) / (0.006f * kRate));
            samples[std::size_t(i)] = v * level * tail;
        }
        return samples;
    };
    return c;
}

// A struck wooden body: a falling low tone, a few resonant modes and a click of noise.
float thunk(float t, float pitch, Noise& noise, Svf& click) {
    // With pitch 1 this starts at 270 Hz and settles to 150 within a few hundredths of a second.
    float f0 = 150 * pitch * (1 + 0.8f * std::exp(-t / 0.012f));
    float body = std::sin(kTau * f0 * t) * env(t, 0.001f, 0.07f);
    float modes = 0;
    const float freqs[] = {410, 690, 1130}, decays[] = {0.06f, 0.04f, 0.025f};
    for (int k = 0; k < 3; ++k) modes += std::sin(kTau * freqs[k] * pitch * t) * env(t, 0.0005f, decays[k]) * 0.35f;
    float c = click.step(noise.next(), 2600 * pitch, 0.7f) * env(t, 0.0003f, 0.012f) * 1.4f;
    return body + modes + c;
}

// Inharmonic partials of struck metal.
float clang(float t, float pitch, float decay) {
    // None of the upper ratios is a whole number, so the partials don't fuse into one musical
    // tone; higher ones are also quieter and shorter.
    const float ratios[] = {1.0f, 2.32f, 3.61f, 5.13f, 6.9f};
    float v = 0;
    for (int k = 0; k < 5; ++k)
        v += std::sin(kTau * 480 * pitch * ratios[k] * t) * env(t, 0.0005f, decay / (1 + 0.5f * float(k))) /
             (1 + float(k) * 0.6f);
    return v;
}

float explosion(float t, Noise& noise, Svf& low, Svf& mid) {
    // The band falls from 660 towards 160 Hz as the blast ages; rumble and crack draw separate
    // noise values and need separate filters.
    float rumble = low.step(noise.next(), 160 + 500 * std::exp(-t / 0.15f), 0.9f) * env(t, 0.004f, 0.45f) * 3;
    float crack = mid.step(noise.next(), 1800, 0.6f) * env(t, 0.001f, 0.05f);
    float thump = std::sin(kTau * (40 + 70 * std::exp(-t / 0.05f)) * t) * env(t, 0.002f, 0.22f) * 1.2f;
    return rumble + crack + thump;
}

float whoosh(float t, float len, Noise& noise, Svf& f) {
    float x = t / len;
    // The band rises from 350 to 1850 Hz at about 0.42 of len, is back at 350 by 0.83 and stays
    // there, while the loudness peaks at 0.5.
    float centre = 350 + 1500 * std::sin(3.14159f * std::min(x * 1.2f, 1.0f));
    float shape = std::sin(3.14159f * std::clamp(x, 0.0f, 1.0f));
    return f.step(noise.next(), centre, 0.35f) * shape * shape;
}

float pluck(float t, float freq) {
    float e = env(t, 0.004f, 0.28f);
    return (std::sin(kTau * freq * t) + 0.35f * std::sin(kTau * freq * 2 * t) + 0.12f * std::sin(kTau * freq * 3 * t)) *
           e;
}

}  // namespace

eng::AudioClipRef swingSound() {
    static auto c = [] {
        Noise n(1);
        Svf f;
        return make(
            "swing", 0.4f, [=](float t, int) mutable { return whoosh(t, 0.4f, n, f); }, 0.55f);
    }();
    return c;
}

eng::AudioClipRef fireSwingSound() {
    static auto c = [] {
        Noise n(2), n2(3);
        Svf f, roar;
        return make(
            "fire_swing", 0.55f,
            [=](float t, int) mutable {
                float w = whoosh(t, 0.5f, n, f);
                float r = roar.step(n2.next(), 220, 1.2f) * std::sin(3.14159f * std::min(t / 0.55f, 1.0f)) * 1.5f;
                // The first draw passes for about 0.75% of samples, some 330 a second; the second
                // gives the click its size and sign.
                float crackle = (n2.next() > 0.985f ? n2.next() : 0.0f) * 0.9f;
                return w + r + crackle;
            },
            0.65f);
    }();
    return c;
}

std::vector<eng::AudioClipRef> woodHitSounds() {
    static auto list = [] {
        std::vector<eng::AudioClipRef> v;
        const float pitches[] = {1.0f, 0.88f, 1.12f};
        for (int k = 0; k < 3; ++k) {
            Noise n(10 + std::uint32_t(k));
            Svf click;
            float p = pitches[k];
            v.push_back(make("wood_hit_" + std::to_string(k), 0.3f,
                             [=](float t, int) mutable { return thunk(t, p, n, click); }));
        }
        return v;
    }();
    return list;
}

std::vector<eng::AudioClipRef> targetHitSounds() {
    static auto list = [] {
        std::vector<eng::AudioClipRef> v;
        for (int k = 0; k < 2; ++k) {
            Noise n(20 + std::uint32_t(k)), crackN(30 + std::uint32_t(k));
            Svf click, crack;
            float p = k == 0 ? 1.05f : 0.95f;
            v.push_back(make("target_hit_" + std::to_string(k), 0.5f, [=](float t, int) mutable {
                float base = thunk(t, p, n, click);
                // Splintering: a dense spray of sharp clicks that thins out.
                float density = 0.08f * std::exp(-t / 0.12f);
                // The draw is mapped to 0..1 and compared with density: about 8% of samples click
                // at the start, about 3% after 0.12 s.
                float spl = crackN.next() * 0.5f + 0.5f < density ? crackN.next() * 2.0f : 0.0f;
                float sh = crack.step(spl + crackN.next() * 0.15f * env(t, 0.001f, 0.08f), 3800, 0.5f);
                return base * 0.8f + sh;
            }));
        }
        return v;
    }();
    return list;
}

std::vector<eng::AudioClipRef> dangerHitSounds() {
    static auto list = [] {
        Noise n(40);
        Svf low, mid;
        return std::vector<eng::AudioClipRef>{
            make("danger_hit", 1.2f, [=](float t, int) mutable { return explosion(t, n, low, mid); })};
    }();
    return list;
}

std::vector<eng::AudioClipRef> wallHitSounds() {
    static auto list = [] {
        Noise n(50), n2(51);
        Svf click, knock;
        return std::vector<eng::AudioClipRef>{
            make("wall_clang", 0.7f,
                 [=](float t, int) mutable {
                     return clang(t, 1.0f, 0.35f) + click.step(n.next(), 5000, 0.5f) * env(t, 0.0003f, 0.01f) * 2;
                 }),
            make("wall_knock", 0.35f, [=](float t, int) mutable {
                return knock.step(n2.next(), 900 + 600 * std::exp(-t / 0.02f), 0.8f) * env(t, 0.0005f, 0.05f) * 2 +
                       clang(t, 1.4f, 0.12f) * 0.4f;
            })};
    }();
    return list;
}

std::vector<eng::AudioClipRef> bossHitSounds() {
    static auto list = [] {
        Noise n(60);
        Svf click;
        return std::vector<eng::AudioClipRef>{make("boss_hit", 0.6f, [=](float t, int) mutable {
            // The wooden tone settles at 105 Hz and the lowest metal partial is about 298 Hz, both
            // below those of the wood and wall hits.
            return thunk(t, 0.7f, n, click) * 1.2f + clang(t, 0.62f, 0.25f) * 0.45f;
        })};
    }();
    return list;
}

eng::AudioClipRef bossDefeatSound() {
    static auto c = [] {
        Noise n(70), debris(71);
        Svf low, mid, d;
        return make("boss_defeat", 1.8f, [=](float t, int) mutable {
            float boom = explosion(t, n, low, mid);
            // Zero until 0.1 s, when no draw can fall below it, so the rattle waits for the blast;
            // the peak of 0.04 comes at 0.15 s.
            float density = 0.04f * env(t - 0.1f, 0.05f, 0.5f);
            float rattle = d.step(debris.next() * 0.5f + 0.5f < density ? debris.next() * 3 : 0.0f, 1400, 0.6f);
            // A falling minor chord under the crash.
            float fall = 1.0f - 0.25f * std::min(1.0f, t / 1.5f);
            // All three sines share the factor fall, which goes from 1 to 0.75 in 1.5 s, so the
            // chord sinks with its intervals intact.
            float chord = (std::sin(kTau * 220 * fall * t) + std::sin(kTau * 261.6f * fall * t) +
                           std::sin(kTau * 329.6f * fall * t)) *
                          env(t - 0.05f, 0.05f, 0.7f) * 0.22f;
            return boom + rattle + chord;
        });
    }();
    return c;
}

eng::AudioClipRef winSound() {
    static auto c = make(
        "win", 1.3f,
        [](float t, int) {
            const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // C E G C
            float v = 0;
            // Notes start 0.11 s apart, the last at 0.33 s and 1.3 times as loud; env keeps each
            // silent before its start.
            for (int k = 0; k < 4; ++k) v += pluck(t - 0.11f * float(k), notes[k]) * (k == 3 ? 1.3f : 1.0f);
            // The last note rings on with a soft shimmer.
            v += std::sin(kTau * 1568.0f * t) * env(t - 0.33f, 0.05f, 0.5f) * 0.15f;
            return v;
        },
        0.7f);
    return c;
}

eng::AudioClipRef clickSound() {
    static auto c = [] {
        Noise n(80);
        Svf click;
        // The same wooden strike at 2.2 times the pitch, so the body settles at 330 Hz.
        return make(
            "click", 0.12f, [=](float t, int) mutable { return thunk(t, 2.2f, n, click); }, 0.5f);
    }();
    return c;
}

}  // namespace art
