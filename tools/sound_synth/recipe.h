// A sound recipe: what the synthesiser renders into one clip, read from a small JSON file
// (the format is described in assets/sounds/README.md). All times here are in seconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sound_synth/dsp.h"

namespace sound_synth {

/// A fault in a recipe; the message names the JSON pointer and what was expected there.
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Spectral tilt of noise: flat, -3 dB or -6 dB per octave.
enum class NoiseColor { White, Pink, Brown };

/// One sine partial of an additive tone.
struct Partial {
    double ratio = 1;  ///< frequency as a multiple of the tone's
    double amp = 1;    ///< linear amplitude
    double decay = 0;  ///< seconds for the partial to fall to 1/e (0: no extra decay)
};

/// One filter of a chain; the cutoff may follow a curve and a slow modulator.
struct FilterSettings {
    FilterType type = FilterType::Lowpass;
    Curve cutoff = Curve::constant(1000);  ///< Hz
    double q = 0.7071;
    int poles = 2;          ///< 2 or 4
    std::vector<Lfo> lfos;  ///< depth in octaves
};

/// None keeps the level constant.
enum class EnvelopeKind { None, Adsr, Points };

/// Amplitude shape of a layer, a pulse of a layer or a note.
struct Envelope {
    EnvelopeKind kind = EnvelopeKind::None;
    Adsr adsr;
    Curve points;            ///< linear, levels 0..1
    bool gateGiven = false;  ///< the recipe set the ADSR gate itself

    /// Seconds after which the envelope stays 0 (infinity if it never ends).
    double end() const;
    /// Level at `t` seconds after the start.
    double at(double t) const;
};

/// How a tone or noise is made and shaped; a layer's sound or a track's instrument.
struct Sound {
    Wave wave = Wave::Sine;
    Curve freq = Curve::constant(440);  ///< Hz; a note supplies its own
    Curve bend = Curve::constant(0);    ///< semitones added to the pitch over time
    std::vector<Partial> partials;      ///< additive sines in place of `wave`, if any
    double shape = 3;                   ///< soft square hardness
    NoiseColor color = NoiseColor::White;
    int unison = 1;            ///< voices, spread evenly over `detune`
    double detune = 0;         ///< cents between the lowest and the highest voice
    double phase = 0;          ///< start phase of the first voice, in cycles
    std::vector<Lfo> vibrato;  ///< depth in semitones
    std::vector<Lfo> tremolo;  ///< depth as the fraction the level dips
    std::vector<FilterSettings> filters;
    double drive = 0;  ///< soft saturation before the filters (0 off)
    Envelope env;
    double gain = 1;
    double pan = 0;  ///< -1 left .. 1 right (stereo clips only)
};

/// A sound that runs through the whole clip, optionally shaped as repeating pulses.
struct Layer {
    Sound sound;
    double start = 0;             ///< seconds of silence before it begins (one-shots)
    double period = 0;            ///< > 0: the envelope repeats every `period` seconds
    std::vector<double> accents;  ///< level of successive pulses, cycled (empty: all 1)
};

/// One note (or chord) of a track.
struct Note {
    double time = 0;    ///< start, seconds
    double length = 0;  ///< gate, seconds
    double velocity = 1;
    std::vector<double> freqs;  ///< Hz; one per chord tone, empty for unpitched sounds
};

/// A note sequence played on one instrument.
struct Track {
    Sound instrument;
    std::vector<Note> notes;  ///< repeats already unrolled, times jittered
};

/// What the master scales to `Master::target`.
enum class Normalize { None, Peak, Rms };

/// Processing of the summed clip.
struct Master {
    double gain = 1;
    double lowpass = 0;    ///< Hz, 0 off
    double highpass = 20;  ///< Hz, 0 off; removes offset and inaudible rumble
    Normalize normalize = Normalize::Peak;
    double target = 0.7;    ///< peak or RMS level after normalising
    double knee = 0.7;      ///< soft limiter: linear below this level
    double ceiling = 0.95;  ///< soft limiter: never reached
    double fadeIn = 0.002;  ///< one-shots only, seconds
    double fadeOut = 0.01;  ///< one-shots only, seconds
};

/// Everything needed to render one clip.
struct Recipe {
    bool loop = false;
    int channels = 1;
    double duration = 1;  ///< seconds; a loop's length
    std::uint64_t seed = 1;
    std::vector<Layer> layers;
    std::vector<Track> tracks;
    Master master;
};

/// Reads a recipe from parsed JSON; throws RecipeError naming the JSON pointer of the fault.
Recipe parseRecipe(const nlohmann::json& json);
/// Reads a recipe file; throws RecipeError whose message starts with the file's path.
Recipe loadRecipe(const std::filesystem::path& file);

/// Frequency in Hz of a note name such as "C4", "F#3" or "Bb2"; throws RecipeError otherwise.
double noteNameToHz(const std::string& name);

}  // namespace sound_synth
