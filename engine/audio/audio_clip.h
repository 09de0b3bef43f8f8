// Audio clips in 16-bit samples at 44.1 kHz, mono or stereo as recorded (the mixer widens a mono
// clip when it first plays it): decoded from WAV files, or made in code for tests and tones; long
// ones (the music) are streamed from their file instead.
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
/// Files longer than this many seconds are streamed by openWavFile.
inline constexpr float kStreamedClipSeconds = 10;

/// Decodes a WAV file (any encoding SDL reads: PCM 8/16/24/32-bit, float, ADPCM...) and converts
/// it to 16-bit 44.1 kHz, keeping a mono file mono (more channels become stereo). Null, with
/// `error` set, when it cannot. Needs no audio device.
AudioClip loadWavFile(const std::string& path, std::string name, std::string* error = nullptr);
/// The clip of a WAV file as the game uses it: a plain PCM file longer than
/// kStreamedClipSeconds becomes a streamed clip (only its header is read, here and never again
/// before it plays); any other is decoded by loadWavFile.
AudioClip openWavFile(const std::string& path, std::string name, std::string* error = nullptr);
/// The same from WAV bytes in memory.
AudioClip loadWavMemory(const void* data, std::size_t size, std::string name,
                        std::string* error = nullptr);

/// A clip made in code from interleaved 16-bit samples, kept as given.
AudioClip makeClip(std::string name, std::vector<std::int16_t> samples,
                   int sampleRate = kClipSampleRate, int channels = kClipChannels);
/// A silent clip of that many seconds in the clip format (tests, where only its length matters).
AudioClip makeSilentClip(std::string name, float seconds);

/// Converts interleaved 16-bit samples at `sampleRate` / `channels` to the mixer's format (16-bit
/// 44.1 kHz stereo); empty, with `error` set, when SDL cannot convert them.
std::vector<std::int16_t> convertToClipFormat(const std::int16_t* samples, std::size_t count,
                                              int sampleRate, int channels,
                                              std::string* error = nullptr);

}  // namespace engine
