// The engine-wide random generator: uniform integers in a half-open range, seedable so that
// headless runs and tests repeat exactly. The numbers for a seed are the same with every C++
// library: the standard's distributions are free to map the generator's output differently (the
// web build's library picks other numbers than the desktop's for the same seed), so the mapping
// is written out here, the one the desktop's library uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    /// Uniform integer in [min, max); min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        // Multiply the 64-bit output by the span and keep the high half, rejecting the few
        // low halves that would favour some values.
        __extension__ using Wide = unsigned __int128;
        const auto span = static_cast<std::uint64_t>(std::int64_t{max} - std::int64_t{min});
        Wide product = Wide{gen_()} * span;
        auto low = static_cast<std::uint64_t>(product);
        if (low < span) {
            const std::uint64_t threshold = (0 - span) % span;
            while (low < threshold) {
                product = Wide{gen_()} * span;
                low = static_cast<std::uint64_t>(product);
            }
        }
        return static_cast<int>(std::int64_t{min} + static_cast<std::int64_t>(product >> 64));
    }
    /// Uniform float in [min, max).
    float range(float min, float max) {
        if (!(max > min)) return min;
        return canonical() * (max - min) + min;
    }
    /// Uniform float in [0, 1).
    float value() { return range(0.0f, 1.0f); }

private:
    // One output scaled into [0, 1), rounded below 1 when the float rounds up to it.
    float canonical() {
        const float v = static_cast<float>(gen_()) / 18446744073709551616.0f;
        return v >= 1.0f ? std::nextafter(1.0f, 0.0f) : v;
    }

    std::mt19937_64 gen_;
};

}  // namespace engine
