// Measures the sound tests share.
#pragma once

#include <cstddef>

#include "tools/sound_synth/synth.h"

namespace sound_synth {

/// Upward zero crossings of the first channel, the join of a loop included (its last frame runs
/// on into its first): a tone's cycles.
inline int risingZeroCrossings(const Audio& a) {
    int count = 0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        const float prev = a.at(i == 0 ? a.frames() - 1 : i - 1, 0);
        if (prev < 0 && a.at(i, 0) >= 0) ++count;
    }
    return count;
}

}  // namespace sound_synth
