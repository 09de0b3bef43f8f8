// Audio clips in the one format the mixer plays (16-bit, 44.1 kHz, stereo): decoded from WAV
// files, or made in code for tests and tones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

/// Samples per second of every loaded clip.
inline constexpr int kClipSampleRate = 44100;
/// Interleaved channels of every loaded clip.
inline constexpr int kClipChannels = 2;

/// Decodes a WAV file (any encoding SDL reads: PCM 8/16/24/32-bit, float, ADPCM...) and converts
/// it to the clip format. Null, with `error` set, when it cannot. Needs no audio device.
AudioClip loadWavFile(const std::string& path, std::string name, std::string* error = nullptr);
/// The same from WAV bytes in memory.
AudioClip loadWavMemory(const void* data, std::size_t size, std::string name,
                        std::string* error = nullptr);

/// A clip made in code from interleaved 16-bit samples, kept as given.
AudioClip makeClip(std::string name, std::vector<std::int16_t> samples,
                   int sampleRate = kClipSampleRate, int channels = kClipChannels);
/// A silent clip of that many seconds in the clip format (tests, where only its length matters).
AudioClip makeSilentClip(std::string name, float seconds);

/// Converts interleaved 16-bit samples at `sampleRate` / `channels` to the clip format; empty,
/// with `error` set, when SDL cannot convert them.
std::vector<std::int16_t> convertToClipFormat(const std::int16_t* samples, std::size_t count,
                                              int sampleRate, int channels,
                                              std::string* error = nullptr);

}  // namespace engine
