/*
 * Integer hashing gives fixed random values at lattice points, valueNoise blends the four around a
 * point, and fbm sums octaves of it; the colour helpers work on float channels and clamp nothing.
 */
#pragma once
// Small deterministic noise and colour helpers for the art made in code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include "engine/core/Math.h"

namespace art {

// Unsigned arithmetic wraps, so negative coordinates hash as well; the low 24 bits fit a float
// exactly and give 0 to 1 inclusive.
inline float hash2(int x, int y, int seed = 0) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

inline float smooth(float t) {
    return t * t * (3 - 2 * t);
}

/// Value noise in [0, 1], smooth between integer lattice points.
inline float valueNoise(float x, float y, int seed = 0) {
    // Floor, not a plain cast: x = -0.25 gives cell -1 and fraction 0.75, so cells left of zero
    // join up.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = smooth(x - float(xi)), fy = smooth(y - float(yi));
    float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
    float c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

/// Fractal noise in about [0, 1].
inline float fbm(float x, float y, int octaves = 4, int seed = 0) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + i * 17) * amp;
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Four octaves weigh 0.9375 together; octaves must be at least 1, or this is 0 / 0.
    return sum / norm;
}

inline float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

inline eng::Color mix(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline eng::Color shade(eng::Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
constexpr eng::Color rgb(int r, int g, int b, float a = 1) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a};
}

}  // namespace art
