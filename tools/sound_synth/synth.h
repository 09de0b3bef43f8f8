// Renders a recipe into samples. Loops come out seamless at their join: every periodic part
// closes a whole number of cycles, noise is periodic, filters start in the state the loop's end
// leaves them in, and notes ringing past the end carry on at the start.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/sound_synth/recipe.h"

namespace sound_synth {

/// Rendered samples, -1..1, interleaved when stereo.
struct Audio {
    int sampleRate = kSampleRate;
    int channels = 1;
    bool loop = false;  ///< the last frame runs on into the first
    std::vector<float> samples;

    /// Number of frames (samples per channel).
    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    /// Seconds of sound.
    double seconds() const { return static_cast<double>(frames()) / sampleRate; }
    /// One sample of one channel.
    float at(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

/// Renders `recipe`; deterministic for a given recipe (its seed drives all noise).
Audio render(const Recipe& recipe);

}  // namespace sound_synth
