// The command line of sound_synth:
//   sound_synth [--report] [--rate HZ] [--full-rate-loops-up-to SECONDS] RECIPE.json OUT.wav
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sound_synth/synth.h"

namespace sound_synth {

/// A command line that cannot be run; the message names the option or what is missing.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    bool report = false;     ///< --report: print the written clip's measurements
    int rate = kSampleRate;  ///< --rate: samples per second of the written file
    /// --full-rate-loops-up-to: a loop this long or shorter is written at kSampleRate whatever
    /// --rate says (a loop the game plays from memory, converted on load; see
    /// assets/CMakeLists.txt)
    double fullRateLoopsUpTo = 0;
    std::string recipe, out;  ///< the recipe to render and the WAV to write
};

/// The usage line printed with a `UsageError`.
extern const char* const kUsage;

/// Reads the arguments after the program's name; throws UsageError for an unknown option, a
/// missing file name, a `--rate` other than 44100 or 22050, or a negative or unreadable number of
/// seconds.
Options parseOptions(const std::vector<std::string>& args);

/// The rate `audio` (rendered at kSampleRate) is written at under `options`.
int rateFor(const Options& options, const Audio& audio);

}  // namespace sound_synth
