#include "tools/sound_synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace sound_synth {
namespace {

double frac(double x) {
    return x - std::floor(x);
}

// Polynomial band-limited step: smooths the saw's jump over one sample either side so that it
// does not alias into a hiss.
double polyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Falls from 1 to 0 as u runs from 0 to 1, flat at the end so nothing clicks.
double fall(double u) {
    const double v = 1 - std::clamp(u, 0.0, 1.0);
    return v * v * v;
}

// Rises from 0 to 1 as u runs from 0 to 1, flat at the top.
double rise(double u) {
    const double v = 1 - std::clamp(u, 0.0, 1.0);
    return 1 - v * v;
}

}  // namespace

double waveAt(Wave wave, double phase, double dt, double shape) {
    const double p = frac(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * p);
        case Wave::Triangle:
            return 1 - 4 * std::abs(frac(p + 0.25) - 0.5);
        case Wave::Square: {
            const double h = std::max(shape, 0.1);
            return std::tanh(h * std::sin(2 * kPi * p)) / std::tanh(h);
        }
        case Wave::Saw:
            return 2 * p - 1 - polyBlep(p, std::abs(dt));
        case Wave::Noise:
            return 0;
    }
    return 0;
}

double Adsr::at(double t) const {
    if (t < 0) return 0;
    // Level the envelope has reached while its gate is open.
    auto held = [this](double s) {
        if (s < attack) return rise(s / attack);
        s -= attack;
        if (s < decay) return sustain + (1 - sustain) * fall(s / decay);
        return sustain;
    };
    if (t < gate) return held(t);
    if (t >= gate + release) return 0;
    const double fromLevel = held(gate);
    return fromLevel * fall((t - gate) / release);
}

double Curve::at(double t) const {
    if (points.empty()) return 0;
    if (t <= points.front().first) return points.front().second;
    if (t >= points.back().first) return points.back().second;
    auto it = std::upper_bound(points.begin(), points.end(), t,
                               [](double v, const auto& p) { return v < p.first; });
    const auto& [t1, v1] = *it;
    const auto& [t0, v0] = *(it - 1);
    const double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
    if (logarithmic && v0 > 0 && v1 > 0) return v0 * std::pow(v1 / v0, u);
    return v0 + (v1 - v0) * u;
}

bool Curve::isConstant() const {
    return std::all_of(points.begin(), points.end(),
                       [this](const auto& p) { return p.second == points.front().second; });
}

double Lfo::at(double t) const {
    const double p = frac(rate * t + phase);
    double u =
        shape == LfoShape::Sine ? 0.5 - 0.5 * std::cos(2 * kPi * p) : 1 - 2 * std::abs(p - 0.5);
    if (sharpness != 1) u = std::pow(u, sharpness);
    return u;
}

void Svf::set(double cutoffHz, double q) {
    const double fc = std::clamp(cutoffHz, 5.0, 0.45 * kSampleRate);
    const double g = std::tan(kPi * fc / kSampleRate);
    k_ = 1 / std::max(q, 0.05);
    a1_ = 1 / (1 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

double Svf::process(double x, FilterType type) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (type) {
        case FilterType::Lowpass:
            return v2;
        case FilterType::Highpass:
            return x - k_ * v1 - v2;
        case FilterType::Bandpass:
            return k_ * v1;
    }
    return v2;
}

Filter::Filter(FilterType type, int poles, double q) : type_(type), stages_(poles >= 4 ? 2 : 1) {
    if (stages_ == 2) {
        // Butterworth pair; a resonance above flat lifts the second stage only.
        q_[0] = 0.5412;
        q_[1] = 1.3066 * std::max(q, 0.05) / 0.7071;
    } else {
        q_[0] = q;
        q_[1] = q;
    }
    if (type_ == FilterType::Bandpass) q_[0] = q_[1] = q;
}

void Filter::setCutoff(double hz) {
    for (int s = 0; s < stages_; ++s)
        svf_[s].set(hz, q_[s]);
}

double Filter::process(double x) {
    for (int s = 0; s < stages_; ++s)
        x = svf_[s].process(x, type_);
    return x;
}

void Filter::reset() {
    for (auto& s : svf_)
        s.reset();
}

double softLimit(double x, double knee, double ceiling) {
    const double a = std::abs(x);
    if (a <= knee) return x;
    // z / (1 + z) leaves the knee with slope 1 and only meets the ceiling at infinity (tanh
    // would round to it in double precision for loud inputs).
    const double room = ceiling - knee;
    const double z = (a - knee) / room;
    const double y = knee + room * z / (1 + z);
    return x < 0 ? -y : y;
}

Rng::Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
    if (state_ == 0) state_ = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 4; ++i)
        unit();
}

double Rng::unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::uniform() {
    return 2 * unit() - 1;
}

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

}  // namespace sound_synth
