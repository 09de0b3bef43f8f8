// Building blocks of the sound synthesiser: waveforms, envelopes, slow modulators, the
// state-variable filter, the soft limiter and a small deterministic noise source.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace sound_synth {

/// Every clip is rendered at this rate (samples per second).
constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

/// Source of a sound: a periodic wave or noise.
enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// One sample of a periodic wave at `phase` (in cycles); `dt` is the phase step per sample
/// (used to band-limit the saw), `shape` the soft square's hardness (1 round, 8 nearly square).
double waveAt(Wave wave, double phase, double dt, double shape);

/// Attack, decay, sustain, release envelope; times in seconds, levels 0..1.
struct Adsr {
    double attack = 0.005;  ///< rise from 0 to 1
    double decay = 0;       ///< fall from 1 to `sustain`
    double sustain = 1;     ///< level held while the gate is open
    double release = 0.01;  ///< fall to 0 once the gate closes
    /// Seconds after the start at which the release begins (infinity: never).
    double gate = std::numeric_limits<double>::infinity();

    /// Level at `t` seconds after the start; 0 before the start and after the release.
    double at(double t) const;
    /// Seconds after which the envelope stays 0 (infinity while the gate never closes).
    double end() const { return gate + release; }
};

/// A piecewise curve through (time, value) points, held flat before the first and after the last.
struct Curve {
    std::vector<std::pair<double, double>> points;  ///< sorted by time
    bool logarithmic = false;  ///< interpolate in log space (frequencies), else linearly

    /// A curve that stays at `value`.
    static Curve constant(double value) { return Curve{{{0.0, value}}, false}; }
    /// Value at `t` seconds.
    double at(double t) const;
    /// True when every point has the same value.
    bool isConstant() const;
};

/// Shape of one modulator cycle.
enum class LfoShape { Sine, Triangle };

/// A slow periodic modulator; its value runs between 0 and 1.
struct Lfo {
    double rate = 1;   ///< cycles per second
    double depth = 0;  ///< meaning depends on the target (fraction, semitones or octaves)
    LfoShape shape = LfoShape::Sine;
    double phase = 0;      ///< start phase in cycles
    double sharpness = 1;  ///< > 1 narrows the peaks into pulses (the value is raised to it)

    /// Value in 0..1 at `t` seconds.
    double at(double t) const;
};

/// Which band a filter passes.
enum class FilterType { Lowpass, Highpass, Bandpass };

/// Two-pole state-variable filter (trapezoidal integration, stable while its cutoff moves).
class Svf {
public:
    /// Cutoff in Hz (clamped below Nyquist), resonance `q` (0.707 flat).
    void set(double cutoffHz, double q);
    /// Filters one sample; band-pass output has a gain of 1 at the centre.
    double process(double x, FilterType type);
    /// Forgets the filter's state (silence in).
    void reset() { ic1_ = ic2_ = 0; }

private:
    double a1_ = 1, a2_ = 0, a3_ = 0, k_ = 1.414;
    double ic1_ = 0, ic2_ = 0;
};

/// Two or four poles of `Svf` with Butterworth resonances.
class Filter {
public:
    /// `poles` 2 or 4; `q` 0.707 is flat.
    Filter(FilterType type, int poles, double q);
    /// Moves the cutoff (Hz); may change every sample.
    void setCutoff(double hz);
    /// Filters one sample.
    double process(double x);
    /// Forgets the filter's state (silence in).
    void reset();

private:
    FilterType type_;
    int stages_;
    double q_[2];
    Svf svf_[2];
};

/// Soft limiter: linear up to `knee`, then bends smoothly towards `ceiling`, which it never
/// reaches.
double softLimit(double x, double knee, double ceiling);

/// Deterministic noise source (xorshift), the same on every machine.
class Rng {
public:
    /// The same seed gives the same sequence.
    explicit Rng(std::uint64_t seed);
    /// Uniform in [-1, 1).
    double uniform();
    /// Uniform in [0, 1).
    double unit();

private:
    std::uint64_t state_;
};

/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
double midiToHz(double note);

}  // namespace sound_synth
