/*
 * Renders a recipe into interleaved float samples. Layers and track notes share one path that
 * makes a mono sound from source, drive, filters and tremolo; each is multiplied by an envelope
 * and summed into one buffer per channel. Mastering runs last, because its scaling needs the level
 * of the finished sum. Loop mode bends modulator rates, pulse periods and layer pitches to whole
 * cycles, runs filters twice and wraps tails to the start, so that the end joins the beginning.
 * Random generators are seeded per layer and per note, so the draws of one do not shift those of
 * another.
 */
#include "tools/sound_synth/synth.h"

#include <algorithm>
#include <cmath>

namespace sound_synth {
namespace {

using Buffer = std::vector<double>;

// How the current clip is laid out: a loop of `n` samples wraps, a one-shot is cut at `n`.
struct Context {
    bool loop = false;
    std::size_t n = 0;
    double length = 0;  ///< n / sample rate, seconds
};

// In a loop every modulator runs a whole number of cycles over the loop's length.
double snapRate(double rate, const Context& c) {
    // One-shots have no seam to match. Returning here also keeps the division below away from the
    // zero length in the contexts made for notes.
    if (!c.loop) return rate;
    // At least one cycle is kept, so even a rate of 0 moves in a loop. For example, 0.3 Hz over 4
    // s is 1.2 cycles, which rounds to 1 and gives 0.25 Hz.
    return std::max(1.0, std::round(rate * c.length)) / c.length;
}

std::vector<Lfo> snapped(std::vector<Lfo> lfos, const Context& c) {
    for (auto& l : lfos)
        l.rate = snapRate(l.rate, c);
    return lfos;
}

// Sum of a list of modulators, each mapped to -depth..depth.
double bipolar(const std::vector<Lfo>& lfos, double t) {
    // The sum is in the unit of the depths: semitones for vibrato, octaves for a filter cutoff. An
    // empty list gives 0, which leaves the pitch or cutoff as it was.
    double sum = 0;
    for (const auto& l : lfos)
        sum += l.depth * (2 * l.at(t) - 1);
    return sum;
}

// Runs a stateful per-sample process over a buffer. Circular: a first pass over the whole
// buffer leaves the state where the loop's end would, so the kept pass joins without a seam.
template <class F>
void runOver(Buffer& buf, bool circular, F&& process) {
    // Results of this pass are dropped, so the kept pass still reads the original input. The index
    // restarts at 0 for the second pass, so the process must keep its state by reference and take
    // time from the index.
    if (circular)
        for (std::size_t i = 0; i < buf.size(); ++i)
            process(buf[i], i);
    for (std::size_t i = 0; i < buf.size(); ++i)
        buf[i] = process(buf[i], i);
}

void colorNoise(Buffer& buf, NoiseColor color, bool circular) {
    if (color == NoiseColor::Pink) {
        double b[7] = {0, 0, 0, 0, 0, 0, 0};
        // Sums one-pole low-passes with staggered decay rates, which together approximate the -3
        // dB per octave slope.
        runOver(buf, circular, [&](double w, std::size_t) {
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
            // Set after the sum, so this term contributes the previous sample's noise.
            b[6] = w * 0.115926;
            return pink * 0.2;
        });
    } else if (color == NoiseColor::Brown) {
        double y = 0;
        runOver(buf, circular, [&](double w, std::size_t) {
            // A leaky integrator: the division by 1.02 pulls y back towards 0, so it cannot drift
            // without bound. A constant input w settles at y = w.
            y = (y + 0.02 * w) / 1.02;
            return y * 6;
        });
    }
}

// The raw tone of one voice: a wave or additive partials following `hz(i)` per sample.
void addTone(Buffer& out, const Sound& s, const Buffer& hz, double phase0, double weight,
             bool circular) {
    std::vector<Partial> partials = s.partials;
    const bool additive = !partials.empty();
    // A default partial (ratio 1, amplitude 1, no decay) lets a plain wave use the same loop as
    // additive tones.
    if (!additive) partials.push_back(Partial{});
    const Wave wave = additive ? Wave::Sine : s.wave;
    for (std::size_t p = 0; p < partials.size(); ++p) {
        const Partial& part = partials[p];
        double scale = 1;
        if (circular) {
            // Stretch the phase steps so that the partial closes a whole number of cycles.
            double cycles = 0;
            for (double f : hz)
                cycles += f * part.ratio / kSampleRate;
            // For example, 880.6 cycles round to 881, so every step grows by about 0.05 %. A
            // partial with less than one cycle is raised to one, and a sum of 0 keeps the scale at
            // 1.
            scale = cycles > 0 ? std::max(1.0, std::round(cycles)) / cycles : 1;
        }
        // Only the first partial takes the start phase; the others begin at 0.
        double phase = phase0 * (p == 0 ? 1 : 0);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double f = hz[i] * part.ratio * scale;
            const double dt = f / kSampleRate;
            // Partials near or above half the sample rate would alias, so they are muted. Their
            // phase still advances below, so a gliding partial comes back where it would have
            // been.
            if (f < 0.45 * kSampleRate) {
                double v = waveAt(wave, phase, dt, s.shape) * part.amp * weight;
                if (part.decay > 0)
                    v *= std::exp(-static_cast<double>(i) / kSampleRate / part.decay);
                out[i] += v;
            }
            phase += dt;
        }
    }
}

// Source, drive, filters and tremolo of a sound over `count` samples, before its envelope.
// `noteHz` > 0 plays the sound at that pitch (a note); otherwise it follows its own curve.
Buffer renderSound(const Sound& s, double noteHz, std::size_t count, bool circular, Rng& rng,
                   const Context& c) {
    Buffer out(count, 0.0);
    const std::vector<Lfo> vibrato = snapped(s.vibrato, c);
    const std::vector<Lfo> tremolo = snapped(s.tremolo, c);
    // Noise has no pitch, so the frequency, bend, vibrato, unison and partials have no effect on
    // it.
    if (s.wave == Wave::Noise) {
        for (auto& v : out)
            v = rng.uniform();
        colorNoise(out, s.color, circular);
    } else {
        const bool steady = s.freq.isConstant() && s.bend.isConstant() && vibrato.empty();
        const double base = noteHz > 0 ? noteHz : s.freq.at(0);
        // The bend is in semitones, so 12 doubles the frequency. For a steady pitch this fill is
        // final and the per-sample powers are skipped.
        Buffer hz(count, base * std::pow(2.0, s.bend.at(0) / 12));
        if (!steady) {
            for (std::size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                const double f = noteHz > 0 ? noteHz : s.freq.at(t);
                hz[i] = f * std::pow(2.0, (s.bend.at(t) + bipolar(vibrato, t)) / 12);
            }
        }
        const int voices = std::max(1, s.unison);
        // Voices with unrelated phases add in power, so dividing by the square root keeps the
        // level about the same for any voice count.
        const double weight = 1 / std::sqrt(static_cast<double>(voices));
        Buffer detuned(count);
        for (int v = 0; v < voices; ++v) {
            // Offsets are centred on the pitch: a detune of 20 with 3 voices gives -10, 0 and +10
            // cents. The single-voice case avoids dividing by 0.
            const double cents =
                voices > 1 ? s.detune * (static_cast<double>(v) / (voices - 1) - 0.5) : 0;
            const double ratio = std::pow(2.0, cents / 1200);
            for (std::size_t i = 0; i < count; ++i)
                detuned[i] = hz[i] * ratio;
            // Random phases for the extra voices keep them from starting in step, which would give
            // a peak at the onset.
            addTone(out, s, detuned, v == 0 ? s.phase : rng.unit(), weight, circular);
        }
    }
    if (s.drive > 0) {
        // Dividing by this maps an input of 1 back to 1, while quieter samples are lifted: with a
        // drive of 2, 0.5 becomes about 0.79.
        const double norm = std::tanh(s.drive);
        for (auto& v : out)
            v = std::tanh(s.drive * v) / norm;
    }
    for (const FilterSettings& fs : s.filters) {
        Filter filter(fs.type, fs.poles, fs.q);
        const std::vector<Lfo> lfos = snapped(fs.lfos, c);
        const bool moving = !fs.cutoff.isConstant() || !lfos.empty();
        // A fixed cutoff is set just once, here; a moving one is replaced before each sample.
        filter.setCutoff(fs.cutoff.at(0));
        runOver(out, circular, [&](double x, std::size_t i) {
            if (moving) {
                const double t = static_cast<double>(i) / kSampleRate;
                filter.setCutoff(fs.cutoff.at(t) * std::pow(2.0, bipolar(lfos, t)));
            }
            return filter.process(x);
        });
    }
    if (!tremolo.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            double level = 1;
            // The modulators multiply, so their dips compound. With a depth of 0.4, the level is
            // 0.6 where the modulator is 0 and unchanged where it is 1.
            for (const auto& l : tremolo)
                level *= 1 - l.depth * (1 - l.at(t));
            out[i] *= level;
        }
    }
    return out;
}

// Adds `src` into `dst` from sample `at`, wrapping in a loop and cutting in a one-shot.
void addAt(Buffer& dst, const Buffer& src, long long at, double gain, const Context& c) {
    const long long n = static_cast<long long>(dst.size());
    for (std::size_t j = 0; j < src.size(); ++j) {
        long long i = at + static_cast<long long>(j);
        if (c.loop) {
            // With n = 100, position 105 lands on 5. The remainder of a negative position is
            // negative in C++, hence the correction. A source longer than the loop wraps
            // repeatedly and piles up on itself.
            i %= n;
            if (i < 0) i += n;
        } else if (i < 0 || i >= n) {
            continue;
        }
        dst[static_cast<std::size_t>(i)] += src[j] * gain;
    }
}

// The envelope of a layer over the clip: once from its start, or pulses every period.
Buffer layerEnvelope(const Layer& l, std::size_t count, const Context& c) {
    const Envelope& env = l.sound.env;
    if (env.kind == EnvelopeKind::None) return Buffer(count, 1.0);
    Buffer out(count, 0.0);
    if (l.period <= 0) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = env.at(static_cast<double>(i) / kSampleRate);
        return out;
    }
    double period = l.period;
    // Rounded up, so a last partial period still gets its pulse, which addAt cuts at the end.
    std::size_t pulses =
        static_cast<std::size_t>(std::ceil(static_cast<double>(count) / kSampleRate / period));
    if (c.loop) {
        // The period is stretched or shrunk to fit: 0.3 s in a 1 s loop gives 3 pulses, 0.3333 s
        // apart.
        pulses = static_cast<std::size_t>(std::max(1.0, std::round(c.length / period)));
        period = c.length / static_cast<double>(pulses);
    }
    // The envelope's end sizes this buffer, so it must be finite for a pulsed layer.
    Buffer shape(static_cast<std::size_t>(std::ceil(env.end() * kSampleRate)) + 1);
    for (std::size_t j = 0; j < shape.size(); ++j)
        shape[j] = env.at(static_cast<double>(j) / kSampleRate);
    for (std::size_t k = 0; k < pulses; ++k) {
        const double accent = l.accents.empty() ? 1 : l.accents[k % l.accents.size()];
        // Each start is rounded from k times the period, so rounding errors do not build up.
        // Overlapping pulses add, and in a loop the last tail runs into the first pulse.
        addAt(out, shape, std::llround(static_cast<double>(k) * period * kSampleRate), accent, c);
    }
    return out;
}

void pan(std::vector<Buffer>& mix, const Buffer& mono, long long at, double gain, double position,
         const Context& c) {
    if (mix.size() == 1) {
        addAt(mix[0], mono, at, gain, c);
        return;
    }
    // A balance control: the centre leaves both sides at full gain, and 0.5 gives 0.5 left and 1
    // right. Positions are expected within -1..1, as beyond that one gain turns negative.
    addAt(mix[0], mono, at, gain * std::min(1.0, 1 - position), c);
    addAt(mix[1], mono, at, gain * std::min(1.0, 1 + position), c);
}

void renderLayer(std::vector<Buffer>& mix, const Layer& l, Rng& rng, const Context& c) {
    const long long start = c.loop ? 0 : std::llround(l.start * kSampleRate);
    // Without this return, the unsigned subtraction below would wrap for a layer that starts after
    // the clip.
    if (start >= static_cast<long long>(c.n)) return;
    const std::size_t count = c.n - static_cast<std::size_t>(start);
    Buffer sound = renderSound(l.sound, 0, count, c.loop, rng, c);
    const Buffer env = layerEnvelope(l, count, c);
    for (std::size_t i = 0; i < count; ++i)
        sound[i] *= env[i];
    pan(mix, sound, start, l.sound.gain, l.sound.pan, c);
}

void renderTrack(std::vector<Buffer>& mix, const Track& t, std::uint64_t seed, const Context& c) {
    const Sound& inst = t.instrument;
    for (std::size_t k = 0; k < t.notes.size(); ++k) {
        const Note& note = t.notes[k];
        Envelope env = inst.env;
        // A note must end for its buffer to have a size, so a constant level is replaced by the
        // default ADSR.
        if (env.kind == EnvelopeKind::None) {
            env.kind = EnvelopeKind::Adsr;
            env.adsr = Adsr{};
        }
        // The note's length is the ADSR gate. A point envelope keeps its own timing.
        if (env.kind == EnvelopeKind::Adsr) env.adsr.gate = note.length;
        const std::size_t count = static_cast<std::size_t>(std::ceil(env.end() * kSampleRate)) + 1;
        Buffer voice(count, 0.0);
        Rng rng(seed * 104729 + k * 31 + 7);
        for (double hz : note.freqs) {
            // Notes render as one-shots even in a loop, with pitch and modulator rates left
            // unsnapped; pan then wraps their tails using the clip's own context.
            const Buffer tone = renderSound(inst, hz, count, false, rng, Context{false, count, 0});
            for (std::size_t i = 0; i < count; ++i)
                voice[i] += tone[i] * env.at(static_cast<double>(i) / kSampleRate);
        }
        pan(mix, voice, std::llround(note.time * kSampleRate), inst.gain * note.velocity, inst.pan,
            c);
    }
}

void master(std::vector<Buffer>& mix, const Master& m, const Context& c) {
    for (auto& ch : mix) {
        if (m.highpass > 0) {
            Filter hp(FilterType::Highpass, 2, 0.7071);
            hp.setCutoff(m.highpass);
            runOver(ch, c.loop, [&](double x, std::size_t) { return hp.process(x); });
        }
        if (m.lowpass > 0) {
            Filter lp(FilterType::Lowpass, 2, 0.7071);
            lp.setCutoff(m.lowpass);
            runOver(ch, c.loop, [&](double x, std::size_t) { return lp.process(x); });
        }
        // Gain comes before the level is measured, so peak or RMS normalising divides it out
        // again.
        for (auto& v : ch)
            v *= m.gain;
    }
    double peak = 0, energy = 0;
    std::size_t total = 0;
    // Measured over all channels together, so one common scale preserves the stereo balance.
    for (const auto& ch : mix) {
        for (double v : ch) {
            peak = std::max(peak, std::abs(v));
            energy += v * v;
        }
        total += ch.size();
    }
    const double rms = total ? std::sqrt(energy / static_cast<double>(total)) : 0;
    double scale = 1;
    // A silent clip keeps a scale of 1 instead of dividing by 0.
    if (m.normalize == Normalize::Peak && peak > 0) scale = m.target / peak;
    if (m.normalize == Normalize::Rms && rms > 0) scale = m.target / rms;
    const std::size_t n = c.n;
    const double fadeIn = c.loop ? 0 : m.fadeIn * kSampleRate;
    const double fadeOut = c.loop ? 0 : m.fadeOut * kSampleRate;
    for (auto& ch : mix) {
        for (std::size_t i = 0; i < n; ++i) {
            // Limiting follows the scaling, so peaks lifted above the knee by RMS normalising are
            // bent under the ceiling.
            double v = softLimit(ch[i] * scale, m.knee, m.ceiling);
            // Raised-cosine fades: the first and the last sample of a one-shot are silent.
            if (fadeIn > 0 && static_cast<double>(i) < fadeIn)
                v *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeIn);
            const double fromEnd = static_cast<double>(n - 1 - i);
            if (fadeOut > 0 && fromEnd < fadeOut)
                v *= 0.5 - 0.5 * std::cos(kPi * fromEnd / fadeOut);
            ch[i] = v;
        }
    }
}

}  // namespace

Audio render(const Recipe& r) {
    Context c;
    c.loop = r.loop;
    // At least one sample, so that wrapping and rate snapping never divide by 0.
    c.n = static_cast<std::size_t>(std::max(1LL, std::llround(r.duration * kSampleRate)));
    // Taken from the rounded sample count, so snapped cycles fit the samples actually rendered.
    c.length = static_cast<double>(c.n) / kSampleRate;
    std::vector<Buffer> mix(static_cast<std::size_t>(r.channels), Buffer(c.n, 0.0));
    for (std::size_t i = 0; i < r.layers.size(); ++i) {
        Rng rng(r.seed * 1000003 + i);
        renderLayer(mix, r.layers[i], rng, c);
    }
    for (std::size_t i = 0; i < r.tracks.size(); ++i)
        renderTrack(mix, r.tracks[i], r.seed * 7777 + i, c);
    master(mix, r.master, c);

    Audio a;
    a.channels = r.channels;
    a.loop = r.loop;
    a.samples.resize(c.n * static_cast<std::size_t>(r.channels));
    // Frames are interleaved: in stereo, frame 3 fills samples 6 and 7.
    for (std::size_t i = 0; i < c.n; ++i)
        for (int ch = 0; ch < r.channels; ++ch)
            a.samples[i * r.channels + ch] =
                static_cast<float>(mix[static_cast<std::size_t>(ch)][i]);
    return a;
}

}  // namespace sound_synth
