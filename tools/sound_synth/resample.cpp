#include "tools/sound_synth/resample.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace sound_synth {
namespace {

// The kernel reaches this many input samples either side of its centre: enough for the 2 kHz
// transition band at 90 dB and more (the Kaiser estimate asks for about 70).
constexpr int kHalfWidth = 80;
// Kaiser's beta for about 100 dB of stopband attenuation.
constexpr double kBeta = 10.06;
// Cutoff halfway through the transition band, as a fraction of the input rate.
constexpr double kCutoff = (kPassbandHz + kStopbandHz) / 2 / kSampleRate;

// Modified Bessel function of the first kind, order zero (its power series).
double besselI0(double x) {
    double sum = 1, term = 1;
    const double q = x * x / 4;
    for (int k = 1; k < 60 && term > sum * 1e-17; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// The windowed sinc at `t` input samples from its centre (0 beyond the window).
double kernel(double t) {
    const double edge = kHalfWidth + 1;
    if (std::abs(t) >= edge) return 0;
    const double x = 2 * kCutoff * t;
    const double sinc = x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
    const double r = t / edge;
    return 2 * kCutoff * sinc * besselI0(kBeta * std::sqrt(1 - r * r)) / besselI0(kBeta);
}

}  // namespace

Audio halfRate(const Audio& audio) {
    if (audio.sampleRate != kSampleRate)
        throw std::invalid_argument("cannot halve a clip at " + std::to_string(audio.sampleRate) +
                                    " Hz: only one at " + std::to_string(kSampleRate) + " Hz");
    const int ch = audio.channels;
    const long long n = static_cast<long long>(audio.frames());
    Audio out;
    out.sampleRate = kHalfSampleRate;
    out.channels = ch;
    out.loop = audio.loop;
    if (n == 0) return out;
    const long long m = (n + 1) / 2;
    out.samples.assign(static_cast<std::size_t>(m * ch), 0.0f);

    // The taps at whole-sample offsets, scaled to sum to exactly 1 so the level stays the same.
    std::vector<double> taps(2 * kHalfWidth + 1);
    double sum = 0;
    for (int j = -kHalfWidth; j <= kHalfWidth; ++j)
        sum += taps[j + kHalfWidth] = kernel(j);
    for (double& t : taps)
        t /= sum;

    // Input frame `i`: around the join for a loop, silence beyond the ends for a one-shot.
    const auto in = [&](long long i, int c) -> double {
        if (audio.loop) {
            i %= n;
            if (i < 0) i += n;
        } else if (i < 0 || i >= n) {
            return 0;
        }
        return audio.samples[static_cast<std::size_t>(i * ch + c)];
    };

    // A loop of an odd number of frames spreads them over `m` outputs, n / m frames apart, so
    // the join is as far from its neighbours as every other pair; everything else takes every
    // other frame.
    const bool even = !audio.loop || n % 2 == 0;
    std::vector<double> shifted(2 * kHalfWidth + 2);
    for (long long k = 0; k < m; ++k) {
        long long centre = 2 * k;
        const double* w = taps.data();
        int first = -kHalfWidth, last = kHalfWidth;
        if (!even) {
            const double t =
                static_cast<double>(k) * static_cast<double>(n) / static_cast<double>(m);
            centre = static_cast<long long>(std::floor(t));
            const double frac = t - static_cast<double>(centre);
            if (frac > 0) {
                // Taps at the fractional offset, scaled to sum to 1 as well.
                first = -kHalfWidth;
                last = kHalfWidth + 1;
                double s = 0;
                for (int j = first; j <= last; ++j)
                    s += shifted[j - first] = kernel(static_cast<double>(j) - frac);
                for (int j = first; j <= last; ++j)
                    shifted[j - first] /= s;
                w = shifted.data();
            }
        }
        const bool inside = centre + first >= 0 && centre + last < n;
        for (int c = 0; c < ch; ++c) {
            double acc = 0;
            if (inside) {
                const float* x =
                    &audio.samples[static_cast<std::size_t>((centre + first) * ch + c)];
                for (int j = 0; j <= last - first; ++j)
                    acc += w[j] * x[static_cast<std::size_t>(j * ch)];
            } else {
                for (int j = first; j <= last; ++j)
                    acc += w[j - first] * in(centre + j, c);
            }
            out.samples[static_cast<std::size_t>(k * ch + c)] = static_cast<float>(acc);
        }
    }
    return out;
}

Audio atRate(const Audio& audio, int rate) {
    if (rate == kSampleRate && audio.sampleRate == kSampleRate) return audio;
    if (rate == kHalfSampleRate) return halfRate(audio);
    throw std::invalid_argument("cannot write a clip at " + std::to_string(rate) + " Hz: only at " +
                                std::to_string(kSampleRate) + " or " +
                                std::to_string(kHalfSampleRate) + " Hz");
}

}  // namespace sound_synth
