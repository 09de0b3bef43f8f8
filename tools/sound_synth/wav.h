// 16-bit PCM WAV files: the format the game's audio backend loads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/sound_synth/synth.h"

namespace sound_synth {

/// The whole file: RIFF header, "fmt " chunk (PCM, 16 bit) and "data" chunk, little-endian.
/// Samples are rounded to the nearest step; anything beyond -1..1 is held at the rails.
std::vector<std::uint8_t> encodeWav(const Audio& audio);
/// Writes `encodeWav(audio)` to `file`; false if the file cannot be written.
bool writeWav(const Audio& audio, const std::filesystem::path& file);

}  // namespace sound_synth
