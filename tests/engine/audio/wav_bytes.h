// WAV files made in code for the audio tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace engine {

inline void put16(std::string& b, std::uint16_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>(v >> 8);
}
inline void put32(std::string& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v & 0xffff));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A WAV file of `frames` frames, every sample at `level` (-1..1): a steady level survives any
// resampling, so the decoded clip can be checked sample by sample.
inline std::string makeWav(int rate, int channels, int bits, int frames, double level) {
    const bool isFloat = bits == 32;
    std::string data;
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 8) {
            data += static_cast<char>(static_cast<std::uint8_t>(128 + level * 127));
        } else if (bits == 16) {
            put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(level * 32767)));
        } else {
            float f = static_cast<float>(level);
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            put32(data, u);
        }
    }
    std::string wav = "RIFF";
    put32(wav, static_cast<std::uint32_t>(36 + data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, isFloat ? 3 : 1);
    put16(wav, static_cast<std::uint16_t>(channels));
    put32(wav, static_cast<std::uint32_t>(rate));
    put32(wav, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(wav, static_cast<std::uint16_t>(channels * bits / 8));
    put16(wav, static_cast<std::uint16_t>(bits));
    wav += "data";
    put32(wav, static_cast<std::uint32_t>(data.size()));
    return wav + data;
}

}  // namespace engine
