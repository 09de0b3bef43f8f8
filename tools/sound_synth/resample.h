// The rate a clip is written at. Every clip is rendered at `kSampleRate`; the web page's clips are
// written at half of it, which halves their size. Halving is a linear-phase low-pass (a
// Kaiser-windowed sinc) that removes everything at and above the new Nyquist frequency before
// every other sample is kept: no aliasing, the level unchanged, loops still seamless.
#pragma once

#include "tools/sound_synth/synth.h"

namespace sound_synth {

/// The one rate below the rendered one a clip can be written at.
constexpr int kHalfSampleRate = kSampleRate / 2;
/// Up to here the low-pass passes the sound unchanged (within 0.01 dB)...
constexpr double kPassbandHz = 9000;
/// ...and from here on it takes out at least 90 dB (the new Nyquist frequency).
constexpr double kStopbandHz = kHalfSampleRate / 2.0;

/// `audio` at half its rate. A one-shot is filtered as if silence lay on both sides of it and
/// keeps ceil(frames / 2) frames, so its length changes by at most half a sample; a loop is
/// filtered around its join (its end runs on into its start) and keeps round-half-up of
/// frames / 2 frames, an odd-length loop spread evenly over them, so it stays seamless.
/// Throws std::invalid_argument unless `audio` is at `kSampleRate`.
Audio halfRate(const Audio& audio);

/// `audio` written at `rate`: as it is at `kSampleRate`, `halfRate` at `kHalfSampleRate`.
/// Throws std::invalid_argument for any other rate.
Audio atRate(const Audio& audio, int rate);

}  // namespace sound_synth
