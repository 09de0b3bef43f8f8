// The mixer backend on SDL's dummy audio driver, which plays in real time without any sound
// hardware; and the fallback when no driver can be opened.
#include "engine/audio/sdl/sdl_mixer_backend.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl/wav_clips.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "tests/engine/audio/wav_bytes.h"

namespace engine {
namespace {

// Opens a fresh backend for each test. The driver variable must be set before the open, since SDL
// reads it when audio starts, and the mixer is closed before the variable is cleared. The log is
// declared first and so outlives the mixer that was given it.
struct AudioSdlMixer : ::testing::Test {
    Log log;
    std::unique_ptr<SdlMixerBackend> mixer;
    void SetUp() override {
        log.setEcho(false);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string why;
        mixer = SdlMixerBackend::open(log, &why);
        // A skip here keeps the test body from running, but TearDown still runs, with an empty
        // mixer.
        if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver is not available: " << why;
    }
    void TearDown() override {
        mixer.reset();
        ::unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AudioSdlMixer, OneShotsOverlapOnTheirOwnChannelsAndStopSilencesThemAll) {
    // Playback runs in real time, so the clips last 2 s to keep any of them from ending by itself
    // while channels are being counted.
    AudioClip loop = makeSilentClip("gasTruckEngineSound", 2);
    AudioClip click = makeSilentClip("buttonClick", 2);
    mixer->play(1, loop, true, 0.3f);
    for (int i = 0; i < 3; ++i)
        mixer->playOneShot(1, click, 0.3f);
    mixer->play(2, loop, true, 1);
    // Source 1 has its loop and three one-shots, source 2 its loop: 1 + 3 + 1 = 5.
    EXPECT_EQ(mixer->channelsPlaying(), 5);
    EXPECT_TRUE(mixer->isPlaying(1));

    mixer->play(1, loop, true, 0.3f);  // a restart replaces only the source's own voice
    EXPECT_EQ(mixer->channelsPlaying(), 5);

    // Takes away the loop and the one-shots of source 1 together, four of the five channels.
    mixer->stop(1);
    EXPECT_FALSE(mixer->isPlaying(1));
    EXPECT_TRUE(mixer->isPlaying(2)) << "another source plays on";
    EXPECT_EQ(mixer->channelsPlaying(), 1);
    mixer->release(2);
    EXPECT_EQ(mixer->channelsPlaying(), 0);
}

TEST_F(AudioSdlMixer, MoreOverlappingSoundsThanChannelsGetMoreChannels) {
    AudioClip cheer = makeSilentClip("cheer", 2);
    // Eight more than the backend starts with, all from one source, so it must add channels. The
    // exact count below shows that no sound was dropped or cut off to make room.
    const int wanted = SdlMixerBackend::kInitialChannels + 8;
    for (int i = 0; i < wanted; ++i)
        mixer->playOneShot(7, cheer, 1);
    EXPECT_GE(mixer->channels(), wanted);
    EXPECT_EQ(mixer->channelsPlaying(), wanted);
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST_F(AudioSdlMixer, ASoundThatDoesNotLoopEndsAfterItsLength) {
    // Made in code at another rate and channel count: converted on its first play.
    AudioClip tick = makeClip("tick", std::vector<std::int16_t>(1102, 500), 22050, 1);
    mixer->play(3, tick, false, 1);
    EXPECT_TRUE(mixer->isPlaying(3));
    bool ended = false;
    // Polls every 10 ms for up to 3 s and leaves as soon as the sound ends. The clip lasts 1102 /
    // 22050 = 0.05 s, so a slow machine has ample time and a normal run stays short.
    for (int i = 0; i < 300 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = !mixer->isPlaying(3);
    }
    EXPECT_TRUE(ended) << "a 50 ms sound still playing after 3 s";
}

TEST_F(AudioSdlMixer, StreamedClipsPlayAsTheOneMusicStreamAndMonoClipsPlay) {
    std::string folder = (std::filesystem::temp_directory_path() / "music-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // Writes a 12 s file, long enough for openWavFile to stream it. The check inside is an EXPECT
    // because an ASSERT can't return from a lambda that yields a value; the ASSERT after both
    // calls stops the test instead.
    auto music = [&](const std::string& name) {
        const std::string path = folder + "/" + name + ".wav";
        std::ofstream(path, std::ios::binary) << makeWav(22050, 1, 16, 22050 * 12, 0.1);
        AudioClip clip = openWavFile(path, name);
        EXPECT_TRUE(clip && clip->streamed);
        return clip;
    };
    const AudioClip first = music("BGSound"), second = music("other");
    ASSERT_TRUE(first && second);
    mixer->play(4, first, true, 0.5f);
    EXPECT_TRUE(mixer->isPlaying(4));
    EXPECT_EQ(mixer->channelsPlaying(), 0) << "a stream needs no channel";
    mixer->setVolume(4, 0.2f);
    // Passing -1 reads the music volume without changing it. Volumes are rounded to the nearest
    // step: 0.2 x 128 + 0.5 = 26.1, which becomes 26.
    EXPECT_EQ(Mix_VolumeMusic(-1), static_cast<int>(0.2f * MIX_MAX_VOLUME + 0.5f));

    // A mono clip, as the game's files are, plays on a channel next to the stream.
    AudioClip click = makeClip("buttonClick", std::vector<std::int16_t>(44100, 100), 44100, 1);
    // The click lasts 44100 / 44100 = 1 s, and the last check on source 6 has to come within that
    // time.
    mixer->playOneShot(6, click, 1);
    EXPECT_TRUE(mixer->isPlaying(6));
    EXPECT_EQ(mixer->channelsPlaying(), 1);

    mixer->play(5, second, true, 1);  // one stream at a time: the newest wins
    EXPECT_FALSE(mixer->isPlaying(4));
    EXPECT_TRUE(mixer->isPlaying(5));
    // SDL_mixer has a single music stream for everyone, so the backend must know which source
    // holds it; source 5 does now.
    mixer->stop(4);
    EXPECT_TRUE(mixer->isPlaying(5)) << "stopping a source that lost the stream stops nothing";
    mixer->stop(5);
    EXPECT_FALSE(mixer->isPlaying(5));
    EXPECT_TRUE(mixer->isPlaying(6));
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    // Removed only after both streams have stopped, since a streamed clip is read from its file as
    // it plays.
    std::filesystem::remove_all(folder);
}

TEST(AudioBackendChoice, NoAudioDeviceIsOneWarningAndTheNullBackend) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine e;
    e.log().setEcho(false);
    // An unknown driver name makes the open fail, and the caller still gets a usable backend
    // instead of null.
    auto backend = openAudioBackend(e);
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(backend);
    EXPECT_STREQ(backend->name(), "null");
    // Running without sound is logged as a warning, not an error. Entries are counted even with
    // the echo off.
    EXPECT_EQ(e.log().count(LogLevel::Warning), 1u);
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
    // The game plays on with it.
    auto& audio = e.addModule<Audio>(std::move(backend));
    auto& s = e.createObject("speaker").add<AudioSource>();
    s.clip = makeSilentClip("BGSound", 1);
    s.play();
    // The null backend still keeps track of what plays, under the source's id, so code that waits
    // on a sound works without a device.
    EXPECT_TRUE(audio.backendAs<NullAudioBackend>()->isPlaying(s.id()));
}

}  // namespace
}  // namespace engine
