/*
 * Reduces a rendered clip to figures that can be compared without playing it. measure takes the
 * level from the raw samples, then mixes the channels, sums power spectra over half-overlapping
 * windows and turns the sum into shares of its total. measureJoin stays in the time domain: it
 * reads across the clip's end through sampleAt, which wraps indices, and scores the jump there
 * against its surroundings. The two share no state, and both return default results for an empty
 * clip.
 */
#include "tools/sound_synth/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace sound_synth {
namespace {

using Complex = std::complex<double>;

// In-place radix-2 FFT; `a.size()` is a power of two.
void fft(std::vector<Complex>& a) {
    const std::size_t n = a.size();
    // Bit-reversal order: j counts along with i but carries from the top bit down, so for n = 8 it
    // runs 4, 2, 6, 1, 5, 3, 7. Without the i < j test a pair would be swapped twice and end up
    // where it began.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * kPi / static_cast<double>(len);
        const Complex w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            Complex wk(1, 0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Wraps like a loop, so frame -1 is the last one. The clip must not be empty, as the remainder
// divides by its length.
double sampleAt(const Audio& a, long long frame, int ch) {
    const long long n = static_cast<long long>(a.frames());
    frame %= n;
    if (frame < 0) frame += n;
    return a.at(static_cast<std::size_t>(frame), ch);
}

}  // namespace

Stats measure(const Audio& audio, double highHz) {
    Stats s;
    const std::size_t frames = audio.frames();
    s.seconds = audio.seconds();
    if (frames == 0) return s;
    double sum = 0, energy = 0;
    for (float v : audio.samples) {
        s.peak = std::max(s.peak, static_cast<double>(std::abs(v)));
        sum += v;
        energy += static_cast<double>(v) * v;
    }
    s.dc = sum / static_cast<double>(audio.samples.size());
    s.rms = std::sqrt(energy / static_cast<double>(audio.samples.size()));

    constexpr std::size_t kFrame = 4096;
    std::vector<double> power(kFrame / 2 + 1, 0.0);
    std::vector<Complex> buf(kFrame);
    // The first window runs even for a clip shorter than 4096 frames, padded with zeros. Later
    // windows must fit whole: with 5000 frames, the one at 2048 would need 6144 and is not taken.
    for (std::size_t start = 0; start == 0 || start + kFrame <= frames; start += kFrame / 2) {
        for (std::size_t i = 0; i < kFrame; ++i) {
            double v = 0;
            if (start + i < frames)
                for (int ch = 0; ch < audio.channels; ++ch)
                    v += audio.at(start + i, ch);
            const double hann = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kFrame);
            buf[i] = Complex(v * hann, 0);
        }
        fft(buf);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(buf[k]);
        if (start + kFrame >= frames) break;
    }
    double total = 0, high = 0, weighted = 0;
    // Starting at bin 1 keeps the constant offset's own bin out of the shares; dc reports it
    // separately.
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double hz = static_cast<double>(k) * audio.sampleRate / kFrame;
        total += power[k];
        weighted += power[k] * hz;
        if (hz >= highHz) high += power[k];
        std::size_t band = 0;
        while (band < kBandEdges.size() && hz >= kBandEdges[band])
            ++band;
        s.bands[band] += power[k];
    }
    if (total > 0) {
        s.highShare = high / total;
        s.centroidHz = weighted / total;
        for (auto& b : s.bands)
            b /= total;
    }
    return s;
}

Join measureJoin(const Audio& audio, std::size_t window) {
    Join j;
    const long long n = static_cast<long long>(audio.frames());
    if (n < 4) return j;
    // Stopping short of half the clip keeps the two sides from overlapping around the loop.
    const long long w = std::min(static_cast<long long>(window), n / 2 - 1);
    constexpr double kFloor = 1e-5;  // below a 16-bit step, where "smooth" stops meaning much
    for (int ch = 0; ch < audio.channels; ++ch) {
        auto x = [&](long long i) { return sampleAt(audio, i, ch); };
        // Neighbouring differences on both sides of the join, the join itself left out.
        double typicalStep = kFloor, typicalSlope = kFloor;
        // Index -1 steps over the join, and the second differences at -1 and 0 both straddle it.
        // Counting them as typical would hide the very click being measured.
        for (long long i = -w; i < w; ++i) {
            if (i == -1 || i == 0) continue;
            typicalStep = std::max(typicalStep, std::abs(x(i + 1) - x(i)));
            typicalSlope = std::max(typicalSlope, std::abs(x(i + 1) - 2 * x(i) + x(i - 1)));
        }
        const double step = std::abs(x(0) - x(-1));
        const double slope =
            std::max(std::abs(x(0) - 2 * x(-1) + x(-2)), std::abs(x(1) - 2 * x(0) + x(-1)));
        j.step = std::max(j.step, step / typicalStep);
        j.slope = std::max(j.slope, slope / typicalSlope);
    }
    return j;
}

}  // namespace sound_synth
