/*
 * Checks how WAV data and samples made in code turn into clips. The input comes from makeWav with
 * a chosen rate, channel count, sample width, frame count and level, so the expected results
 * follow by arithmetic: length is frames / rate, and a sample is level x 32768. Tests that need a
 * file write it into a fresh temporary folder and remove that at the end. A load that fails gives
 * an empty clip and puts the reason in the error string, which the success checks print.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/sdl/wav_clips.h"
#include "tests/engine/audio/wav_bytes.h"

namespace engine {
namespace {

TEST(AudioClipLoading, EveryWavFormatBecomes16BitAt44kHzKeepingMonoMono) {
    struct Case {
        int rate, channels, bits;
    };
    // Rates above, below and at 44.1 kHz are mixed with both channel counts and three sample
    // widths.
    const std::vector<Case> cases = {
        {44100, 2, 16}, {22050, 1, 8}, {48000, 1, 16}, {11025, 2, 16}, {32000, 2, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                     std::to_string(c.bits) + " bit");
        // Integer division may lose part of a frame: 22050 / 4 gives 5512 frames, or 0.24998 s,
        // well inside the 0.002 s allowed for the length below.
        const int frames = c.rate / 4;  // a quarter of a second
        const std::string wav = makeWav(c.rate, c.channels, c.bits, frames, 0.5);
        std::string error;
        AudioClip clip = loadWavMemory(wav.data(), wav.size(), "bellSound", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "bellSound");
        EXPECT_EQ(clip->sampleRate, kClipSampleRate);
        EXPECT_EQ(clip->channels, c.channels) << "mono stays mono, stereo stereo";
        EXPECT_NEAR(clip->length(), 0.25, 0.002);
        ASSERT_EQ(clip->samples.size() % static_cast<std::size_t>(c.channels), 0u)
            << "whole frames";
        // Away from the ends (where resampling filters ramp), every sample holds the level.
        const std::size_t n = clip->samples.size();
        // The middle half is compared with 0.5 x 32768 = 16384. The margin of 400 leaves room for
        // the coarse steps of 8-bit input, 256 apart on the 16-bit scale, and for resampling.
        for (std::size_t i = n / 4; i < 3 * n / 4; ++i)
            ASSERT_NEAR(clip->samples[i], 16384, 400) << "sample " << i;
    }
}

TEST(AudioClipLoading, AFileOnDiskKeepsItsNameAndPath) {
    std::string pattern = (std::filesystem::temp_directory_path() / "clip-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so from here on pattern is the real folder's name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/click.wav";
    const std::string wav = makeWav(44100, 1, 16, 441, -0.25);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary) << wav;
    std::string error;
    AudioClip clip = loadWavFile(path, "buttonClick", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->path, path);
    EXPECT_EQ(clip->name, "buttonClick");
    EXPECT_NEAR(clip->length(), 0.01, 1e-4);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->samples.size(), 441u) << "mono, not widened";
    // -0.25 x 32768 = -8192. The input already has the clip's rate and width, so the margin can be
    // far tighter than for resampled formats.
    EXPECT_NEAR(clip->samples[100], -8192, 2);
    std::filesystem::remove_all(pattern);
}

TEST(AudioClipLoading, LongFilesAreStreamedAndShortOnesDecoded) {
    std::string pattern = (std::filesystem::temp_directory_path() / "clip-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    struct Case {
        float seconds;
        int rate, channels;
        bool streamed;
    };
    // The middle row follows kStreamedClipSeconds and sits just past it. The 12 s and 2 s rows are
    // fixed, so the constant has to stay between them for this table to hold.
    const Case cases[] = {
        {12, 22050, 1, true}, {kStreamedClipSeconds + 0.5f, 44100, 2, true}, {2, 44100, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s");
        const std::string path = pattern + "/music.wav";
        // Each round writes to the same path, and truncating keeps the remains of a longer file
        // from trailing the 2 s one.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << makeWav(c.rate, c.channels, 16, static_cast<int>(c.seconds * c.rate), 0.1);
        std::string error;
        AudioClip clip = openWavFile(path, "BGSound", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->streamed, c.streamed);
        EXPECT_EQ(clip->samples.empty(), c.streamed) << "a streamed clip decodes nothing";
        // Holds for streamed clips too, whose length can't be counted from samples because they
        // have none.
        EXPECT_NEAR(clip->length(), c.seconds, 0.01);
        EXPECT_EQ(clip->path, path);
    }
    std::filesystem::remove_all(pattern);
}

TEST(AudioClipLoading, WhatIsNotAWavIsNullWithAReason) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Twenty bytes stop right before the format tag in the standard WAV layout, so the rate,
    // channels and width are all absent.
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
        // Declared per case, so that a reason left by an earlier case can't hide a missing one.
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
    // The result counts single samples, not frames: one second in stereo is 2 x kClipSampleRate
    // values. The margin of 64 is 32 frames, and the value is checked in the middle, away from the
    // resampler's ends.
    auto converted = convertToClipFormat(mono.data(), mono.size(), 22050, 1, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_NEAR(static_cast<double>(converted.size()), 2.0 * kClipSampleRate, 64);
    EXPECT_NEAR(converted[converted.size() / 2], 1000, 20);

    // Zero channels is refused with an empty result. The error string was empty until now, so its
    // text comes from this call.
    EXPECT_TRUE(convertToClipFormat(mono.data(), mono.size(), 22050, 0, &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine
