// The command line of sound_synth:
//   sound_synth [--report] [--rate HZ] RECIPE.json OUT.wav
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sound_synth/dsp.h"

namespace sound_synth {

/// A command line that cannot be run; the message names the option or what is missing.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    bool report = false;      ///< --report: print the written clip's measurements
    int rate = kSampleRate;   ///< --rate: samples per second of the written file
    std::string recipe, out;  ///< the recipe to render and the WAV to write
};

/// The usage line printed with a `UsageError`.
extern const char* const kUsage;

/// Reads the arguments after the program's name; throws UsageError for an unknown option, a
/// missing file name, or a `--rate` other than 44100 or 22050.
Options parseOptions(const std::vector<std::string>& args);

}  // namespace sound_synth
