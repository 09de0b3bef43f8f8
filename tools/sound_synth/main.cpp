// sound_synth: renders one sound recipe into a WAV file at build time.
//   sound_synth [--report] [--rate 44100|22050] RECIPE.json OUT.wav
// --report prints the clip's length, level, spectral balance and loop join after writing it.
// --rate 22050 writes the clip at half the rate it is rendered at (the web page's clips);
// --full-rate-loops-up-to SECONDS keeps loops that long or shorter at the full rate.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/sound_synth/analysis.h"
#include "tools/sound_synth/options.h"
#include "tools/sound_synth/recipe.h"
#include "tools/sound_synth/resample.h"
#include "tools/sound_synth/synth.h"
#include "tools/sound_synth/wav.h"

namespace {

// Full scale 1.0 gives 0 dB and 0.5 about -6. Silence has no logarithm, so it prints as -999.
double dbfs(double level) {
    return level > 0 ? 20 * std::log10(level) : -999;
}

}  // namespace

int main(int argc, char** argv) {
    sound_synth::Options options;
    try {
        options = sound_synth::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const sound_synth::UsageError& e) {
        std::fprintf(stderr, "sound_synth: %s\n%s\n", e.what(), sound_synth::kUsage);
        return 2;
    }
    const std::string& in = options.recipe;
    const std::string& out = options.out;
    const bool report = options.report;
    try {
        const sound_synth::Recipe recipe = sound_synth::loadRecipe(in);
        const sound_synth::Audio rendered = sound_synth::render(recipe);
        const sound_synth::Audio audio =
            sound_synth::atRate(rendered, sound_synth::rateFor(options, rendered));
        if (!sound_synth::writeWav(audio, out)) {
            std::fprintf(stderr, "sound_synth: %s: cannot be written\n", out.c_str());
            return 1;
        }
        if (report) {
            const sound_synth::Stats s = sound_synth::measure(audio);
            std::printf(
                "%s: %s %d Hz %.2f s, peak %.1f dBFS, rms %.1f dBFS, above 6 kHz %.2f%%, centroid "
                "%.0f "
                "Hz",
                in.c_str(), audio.loop ? "loop" : "one-shot", audio.sampleRate, s.seconds,
                dbfs(s.peak), dbfs(s.rms), 100 * s.highShare, s.centroidHz);
            std::printf(", bands");
            for (double b : s.bands)
                std::printf(" %.0f", 100 * b);
            if (audio.loop) {
                const sound_synth::Join j = sound_synth::measureJoin(audio);
                std::printf(", join step %.2f slope %.2f", j.step, j.slope);
            }
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
