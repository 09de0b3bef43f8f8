// Audio clips in 16-bit samples at 44.1 kHz, mono or stereo as recorded (the mixer widens a mono
// clip when it first plays it): decoded from WAV files by the SDL backend (engine/audio/sdl/
// wav_clips.h), or made in code for tests and tones; long ones (the music) are streamed from their
// file instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

/// Samples per second of every loaded clip.
inline constexpr int kClipSampleRate = 44100;
/// Interleaved channels of the mixer's output, and of clips made in code unless told otherwise.
inline constexpr int kClipChannels = 2;
/// WAV files longer than this many seconds are streamed (openWavFile).
inline constexpr float kStreamedClipSeconds = 10;

/// A clip made in code from interleaved 16-bit samples, kept as given.
AudioClip makeClip(std::string name, std::vector<std::int16_t> samples,
                   int sampleRate = kClipSampleRate, int channels = kClipChannels);
/// A silent clip of that many seconds in the clip format (tests, where only its length matters).
AudioClip makeSilentClip(std::string name, float seconds);

}  // namespace engine
