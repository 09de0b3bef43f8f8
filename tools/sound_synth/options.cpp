/*
 * Turns the arguments into Options in one left-to-right pass, so options may stand before, between
 * or after the two file names and a repeated one replaces its earlier value. The first fault
 * throws UsageError, so no half-filled Options gets out. The rate is settled later by rateFor,
 * which needs the rendered clip's length.
 */
#include "tools/sound_synth/options.h"

#include <exception>

#include "tools/sound_synth/resample.h"
#include "tools/sound_synth/synth.h"

namespace sound_synth {

const char* const kUsage =
    "usage: sound_synth [--report] [--rate 44100|22050] [--full-rate-loops-up-to SECONDS] "
    "RECIPE.json OUT.wav";

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--report") {
            o.report = true;
        } else if (a == "--rate" || a.rfind("--rate=", 0) == 0) {
            const bool joined = a != "--rate";
            if (!joined && i + 1 >= args.size()) throw UsageError("--rate needs a value");
            // Compared as text below, so "044100" is refused; the separate form also consumes the
            // next argument.
            const std::string value = joined ? a.substr(7) : args[++i];
            if (value == std::to_string(kSampleRate))
                o.rate = kSampleRate;
            else if (value == std::to_string(kHalfSampleRate))
                o.rate = kHalfSampleRate;
            else
                throw UsageError("--rate " + value + ": expected " + std::to_string(kSampleRate) +
                                 " or " + std::to_string(kHalfSampleRate));
        } else if (a == "--full-rate-loops-up-to") {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a number of seconds");
            const std::string value = args[++i];
            std::size_t used = 0;
            double seconds = -1;
            try {
                seconds = std::stod(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // Refuses trailing text ("3s" uses 1 of 2 characters) and NaN, which fails every
            // comparison. An empty value matches used == 0, so only the initial -1 rejects it.
            if (used != value.size() || !(seconds >= 0))
                throw UsageError(a + " " + value + ": expected a number of seconds, 0 or more");
            o.fullRateLoopsUpTo = seconds;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" falls through and counts as a file name.
            throw UsageError(a + ": unknown option");
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) throw UsageError("expected a recipe and an output file");
    o.recipe = files[0];
    o.out = files[1];
    return o;
}

int rateFor(const Options& options, const Audio& audio) {
    // The limit is inclusive: at 2, a 2 s loop stays at full rate, while one-shots follow --rate.
    if (audio.loop && audio.seconds() <= options.fullRateLoopsUpTo) return kSampleRate;
    return options.rate;
}

}  // namespace sound_synth
