#pragma once
// The engine's one random source; seed it for reproducible runs and tests.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 5489u) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    /// Uniform float in [min, max] (either order).
    float range(float min, float max) {
        if (max < min) std::swap(min, max);
        if (min == max) return min;
        return std::uniform_real_distribution<float>(min, max)(gen_);
    }
    /// Uniform integer in [0, n); 0 when n <= 0.
    int below(int n) {
        if (n <= 1) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(gen_);
    }
    /// Uniform integer in [min, max).
    int range(int min, int max) { return max <= min ? min : min + below(max - min); }
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

}  // namespace eng
