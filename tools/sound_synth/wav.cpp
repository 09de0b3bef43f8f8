/*
 * Builds the complete file image in memory, header first and then the samples in their stored
 * order, and writes it to disk in one call. Both sizes in the header come from the sample count
 * before any sample is converted, so nothing is patched afterwards.
 */
#include "tools/sound_synth/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace sound_synth {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Shifting, not copying memory, keeps the byte order the same on any host.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Audio& audio) {
    const auto channels = static_cast<std::uint16_t>(audio.channels);
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: the 44 header bytes less the 8 of tag and size, plus the
    // data.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : audio.samples) {
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        // Going through the signed type keeps the two's complement bits: -1.0 becomes -32767,
        // 0x8001, stored as 01 80.
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    return out;
}

bool writeWav(const Audio& audio, const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = encodeWav(audio);
    // Binary mode stops Windows expanding 0x0a bytes in the samples.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace sound_synth
