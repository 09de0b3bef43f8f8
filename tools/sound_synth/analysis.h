// Measurements of rendered sound, standing in for listening: level, spectral balance and how
// smoothly a loop runs on from its last sample into its first.
#pragma once

#include <array>
#include <cstddef>

#include "tools/sound_synth/synth.h"

namespace sound_synth {

/// Level and spectral balance of a clip (all channels together).
struct Stats {
    double seconds = 0;
    double peak = 0;        ///< largest magnitude, 0..1
    double rms = 0;         ///< root mean square over the whole clip
    double dc = 0;          ///< mean sample value
    double highShare = 0;   ///< fraction of the energy above `highHz`
    double centroidHz = 0;  ///< energy-weighted mean frequency
    /// Fraction of the energy in each of `kBandEdges`' bands: below 100 Hz, 100-300, 300-1000,
    /// 1000-3000, 3000-6000 and above 6000 Hz.
    std::array<double, 6> bands{};
};

/// Upper edges of the bands of `Stats::bands`, Hz (the last band is open).
constexpr std::array<double, 5> kBandEdges{100, 300, 1000, 3000, 6000};

/// Measures `audio`; the spectrum is averaged over Hann-windowed 4096-sample frames.
Stats measure(const Audio& audio, double highHz = 6000);

/// How the wrap from the last frame to the first compares with ordinary neighbouring samples:
/// the jump in value (step) and in slope (second difference) at the join, each divided by the
/// largest of the same quantity over `window` samples either side of the join; the worst
/// channel counts. A seamless loop scores at most about 1; a click scores far higher.
struct Join {
    double step = 0;
    double slope = 0;
};

/// Measures the join of `audio` as if it were played in a loop.
Join measureJoin(const Audio& audio, std::size_t window = 2048);

}  // namespace sound_synth
