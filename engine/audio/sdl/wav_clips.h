// WAV files as audio clips, read with SDL (no audio device needed), and samples converted to the
// clip format with SDL's converter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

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

/// Converts interleaved 16-bit samples at `sampleRate` / `channels` to the mixer's format (16-bit
/// 44.1 kHz stereo); empty, with `error` set, when SDL cannot convert them.
std::vector<std::int16_t> convertToClipFormat(const std::int16_t* samples, std::size_t count,
                                              int sampleRate, int channels,
                                              std::string* error = nullptr);

}  // namespace engine
