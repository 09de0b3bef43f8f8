#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

void put16(std::string& b, std::uint16_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>(v >> 8);
}
void put32(std::string& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v & 0xffff));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A WAV file of `frames` frames, every sample at `level` (-1..1): a steady level survives any
// resampling, so the decoded clip can be checked sample by sample.
std::string makeWav(int rate, int channels, int bits, int frames, double level) {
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

TEST(AudioClipLoading, EveryWavFormatBecomesTheOneClipFormat) {
    struct Case {
        int rate, channels, bits;
    };
    const std::vector<Case> cases = {
        {44100, 2, 16}, {22050, 1, 8}, {48000, 1, 16}, {11025, 2, 16}, {32000, 2, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                     std::to_string(c.bits) + " bit");
        const int frames = c.rate / 4;  // a quarter of a second
        const std::string wav = makeWav(c.rate, c.channels, c.bits, frames, 0.5);
        std::string error;
        AudioClip clip = loadWavMemory(wav.data(), wav.size(), "bellSound", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "bellSound");
        EXPECT_EQ(clip->sampleRate, kClipSampleRate);
        EXPECT_EQ(clip->channels, kClipChannels);
        EXPECT_NEAR(clip->length(), 0.25, 0.002);
        ASSERT_EQ(clip->samples.size() % 2, 0u) << "whole stereo frames";
        // Away from the ends (where resampling filters ramp), every sample holds the level.
        const std::size_t n = clip->samples.size();
        for (std::size_t i = n / 4; i < 3 * n / 4; ++i)
            ASSERT_NEAR(clip->samples[i], 16384, 400) << "sample " << i;
    }
}

TEST(AudioClipLoading, AFileOnDiskKeepsItsNameAndPath) {
    std::string pattern = (std::filesystem::temp_directory_path() / "clip-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/click.wav";
    const std::string wav = makeWav(44100, 1, 16, 441, -0.25);
    std::ofstream(path, std::ios::binary) << wav;
    std::string error;
    AudioClip clip = loadWavFile(path, "buttonClick", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->path, path);
    EXPECT_EQ(clip->name, "buttonClick");
    EXPECT_NEAR(clip->length(), 0.01, 1e-4);
    EXPECT_EQ(clip->samples[100], clip->samples[101]) << "mono became two equal channels";
    EXPECT_NEAR(clip->samples[100], -8192, 2);
    std::filesystem::remove_all(pattern);
}

TEST(AudioClipLoading, WhatIsNotAWavIsNullWithAReason) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string truncated = makeWav(44100, 2, 16, 100, 0.1).substr(0, 20);
    std::string badFormat = makeWav(44100, 2, 16, 100, 0.1);
    badFormat[20] = 0x55;  // an encoding nobody knows
    const std::vector<Case> cases = {
        {"text", "hello, this is not audio"},
        {"empty", ""},
        {"truncated header", truncated},
        {"unknown encoding", badFormat},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(loadWavMemory(c.bytes.data(), c.bytes.size(), "x", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(loadWavFile("/no/such/file.wav", "x", &error));
    EXPECT_NE(error.find("/no/such/file.wav"), std::string::npos) << error;
}

TEST(AudioClipLoading, ClipsMadeInCodeConvertToTheClipFormat) {
    AudioClip silent = makeSilentClip("rest", 0.5f);
    EXPECT_NEAR(silent->length(), 0.5, 1e-4);
    EXPECT_EQ(silent->channels, kClipChannels);

    const std::vector<std::int16_t> mono(22050, 1000);  // one second at 22.05 kHz
    std::string error;
    auto converted = convertToClipFormat(mono.data(), mono.size(), 22050, 1, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_NEAR(static_cast<double>(converted.size()), 2.0 * kClipSampleRate, 64);
    EXPECT_NEAR(converted[converted.size() / 2], 1000, 20);

    EXPECT_TRUE(convertToClipFormat(mono.data(), mono.size(), 22050, 0, &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine
