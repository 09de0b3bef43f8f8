/*
 * Drives audio sources in a headless engine and reads what they did from the records of the null
 * backend. Calls such as play, playOneShot, stop and setVolume reach the backend at once, while a
 * plain assignment to the volume is carried over by the next frame. Running the engine also moves
 * the sounds' own time on. A source has one voice for its clip, and one-shots sound beside it, so
 * the records list both. The tests at the end do without an audio module.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// A headless game with one speaker object, as the sound manager's channels are.
struct AudioAudioSource : ::testing::Test {
    Engine e;
    // This pointer and the next are borrowed: the audio module holds the backend, and the engine
    // holds the object that carries the source.
    NullAudioBackend* null = nullptr;
    AudioSource* source = nullptr;
    AudioClip click = makeSilentClip("buttonClick", 0.2f);
    AudioClip bell = makeSilentClip("bellSound", 0.5f);
    AudioClip engineLoop = makeSilentClip("gasTruckEngineSound", 2.0f);

    AudioAudioSource() {
        e.log().setEcho(false);
        // Given no backend, the module makes a null one, which the next line fetches.
        auto& audio = e.addModule<Audio>(nullptr);
        null = audio.backendAs<NullAudioBackend>();
        source = &e.createObject("effectSource").add<AudioSource>();
    }
    // Returns a copy, so a record taken earlier does not change. Tests fetch a new one after each
    // step.
    AudioSourceRecord record() const { return null->record(source->id()); }
};

TEST_F(AudioAudioSource, TwoOneShotsBothSoundAndOneStopSilencesBoth) {
    ASSERT_NE(null, nullptr) << "without a backend the module uses the null one";
    source->playOneShot(click);
    e.runFrame();
    source->playOneShot(bell);
    AudioSourceRecord r = record();
    // The click lasts 0.2 s and only one frame has passed, so it still sounds when the bell joins
    // it.
    EXPECT_EQ(r.sounding, (std::vector<AudioClip>{click, bell}));
    EXPECT_EQ(r.playOperations, 2);
    EXPECT_EQ(r.lastOneShot, bell);
    EXPECT_EQ(r.clip, nullptr) << "one-shots do not take the source's own voice";
    EXPECT_EQ(source->clip, nullptr) << "nor its clip";
    EXPECT_TRUE(source->isPlaying());

    source->stop();
    r = record();
    EXPECT_TRUE(r.sounding.empty());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(r.lastOneShot, bell) << "what was started last is still known";
    e.runFor(1);
    EXPECT_TRUE(record().sounding.empty()) << "stopped sounds do not come back";
}

TEST_F(AudioAudioSource, OneShotsMixOverALoopAndEndOnTheirOwn) {
    source->clip = engineLoop;
    source->loop = true;
    source->play();
    source->playOneShot(click);
    EXPECT_EQ(record().sounding, (std::vector<AudioClip>{engineLoop, click}));
    // 0.3 s outlasts the click of 0.2 s but not the loop of 2 s.
    e.runFor(0.3f);
    EXPECT_EQ(record().sounding, std::vector<AudioClip>{engineLoop});
    EXPECT_TRUE(null->isPlayingClip(source->id(), engineLoop));
    EXPECT_FALSE(null->isPlayingClip(source->id(), click));
}

TEST_F(AudioAudioSource, PlayingALoopAgainWithTheSameClipRestartsItFromTheBeginning) {
    source->clip = engineLoop;
    source->loop = true;
    source->play();
    e.runFor(1.5f);
    EXPECT_NEAR(record().position, 1.5, 1e-4);
    source->play();
    AudioSourceRecord r = record();
    EXPECT_EQ(r.clip, engineLoop);
    EXPECT_TRUE(r.looping);
    EXPECT_NEAR(r.position, 0.0, 1e-9);
    EXPECT_EQ(r.playOperations, 2);
    // Counted from the restart, 2.5 s in a loop of 2 s is position 0.5. Without the restart it
    // would be 4.0 s in all, back at position 0.
    e.runFor(2.5f);
    EXPECT_NEAR(record().position, 0.5, 1e-4) << "a loop goes round";
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioAudioSource, ASoundThatDoesNotLoopEndsAfterItsLengthInRealTime) {
    source->clip = bell;  // 0.5 s
    source->play();
    e.clock().setTimeScale(0);  // a paused game does not pause its sounds
    e.runFor(0.3f);
    source->play();  // restarted: it now ends 0.5 s from here
    // 0.7 s have passed since the first play but only 0.4 s since the second, so the bell of 0.5 s
    // still sounds. Another 0.15 s makes 0.55 s and ends it.
    e.runFor(0.4f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(record().clip, bell);
    e.runFor(0.15f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(record().clip, nullptr);
    EXPECT_EQ(record().lastStarted, bell);
}

TEST_F(AudioAudioSource, VolumeChangesReachWhatIsPlaying) {
    source->clip = engineLoop;
    source->loop = true;
    source->play();
    source->volume = 0.3f;  // as a script assigns it
    // An assigned volume needs this frame to reach the backend; setVolume below does not.
    e.runFrame();
    EXPECT_FLOAT_EQ(record().volume, 0.3f);
    source->setVolume(0);
    EXPECT_FLOAT_EQ(record().volume, 0.0f) << "setVolume applies at once";
    // Out of range on purpose: the frame brings the field itself back to 1, as well as the value
    // sent on.
    source->volume = 1.7f;
    e.runFrame();
    EXPECT_FLOAT_EQ(source->volume, 1.0f);
    EXPECT_FLOAT_EQ(record().volume, 1.0f);
}

TEST_F(AudioAudioSource, TheVolumeContentGaveIsKnownBeforeAnythingPlays) {
    AudioSource* quiet = nullptr;
    {
        // While this object lives the new source does not start its life, so the volume is set
        // before the backend first hears of it. No play and no frame follows the block, yet the
        // record has the volume.
        Engine::Deferral building = e.deferLifecycle();  // as the scene loader builds
        quiet = &e.createObject("loopsound").add<AudioSource>();
        quiet->volume = 0.3f;
    }
    EXPECT_FLOAT_EQ(null->record(quiet->id()).volume, 0.3f);
}

TEST_F(AudioAudioSource, PlayWithoutAClipSilencesTheOwnVoiceButNotTheOneShots) {
    source->clip = engineLoop;
    source->loop = true;
    source->play();
    source->playOneShot(bell);
    source->clip = nullptr;
    // Playing with no clip ends the loop but does not count as a play, and neither does the null
    // one-shot. The count stays at two: the loop and the bell.
    source->play();
    EXPECT_EQ(record().sounding, std::vector<AudioClip>{bell});
    source->playOneShot(nullptr);
    EXPECT_EQ(record().playOperations, 2) << "an empty clip plays nothing";
}

TEST_F(AudioAudioSource, PlayOnAwakePlaysWhenActiveAndDeactivatingStops) {
    SceneObject* speaker = nullptr;
    AudioSource* s = nullptr;
    {
        Engine::Deferral building = e.deferLifecycle();
        speaker = &e.createObject("speaker");
        s = &speaker->add<AudioSource>();
        s->clip = engineLoop;
        s->loop = true;
        // Set inside the deferral, because the source looks at it when it wakes, which here is at
        // the end of the block.
        s->playOnAwake = true;
    }
    EXPECT_TRUE(s->isPlaying());
    speaker->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    speaker->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    // One play when the block ended and one when the speaker became active again.
    EXPECT_EQ(null->record(s->id()).playOperations, 2);

    // The id is copied first, because the source must not be touched once its object is destroyed.
    const AudioSourceId id = s->id();
    e.destroy(*speaker);
    e.runFrame();
    EXPECT_EQ(null->record(id).playOperations, 0) << "a destroyed source is forgotten";
    EXPECT_FALSE(null->isPlaying(id));
}

TEST(AudioAudioSourceAlone, WithoutAnAudioModuleSourcesAreSilent) {
    // No module is added, so there is no backend to reach. The calls must still be harmless, and
    // the volume is kept on the source.
    Engine e;
    auto& s = e.createObject("speaker").add<AudioSource>();
    s.clip = makeSilentClip("x", 1);
    s.play();
    s.playOneShot(s.clip);
    s.setVolume(0.5f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.volume, 0.5f);
}

TEST(AudioTypes, ContentCanNameTheSourceAndItsFields) {
    registerAudioTypes();
    const TypeInfo* t = TypeCatalogue::global().find("AudioSource");
    ASSERT_NE(t, nullptr);
    for (const char* field : {"clip", "loop", "volume", "playOnAwake"})
        EXPECT_NE(t->findField(field), nullptr) << field;
    Engine e;
    SceneObject& o = e.createObject("speaker");
    Component& c = o.add(*t);
    *static_cast<float*>(t->requireField("volume").in(c)) = 0.25f;
    // The value written through the field table must show up in the typed member.
    EXPECT_FLOAT_EQ(o.get<AudioSource>().volume, 0.25f);
}

}  // namespace
}  // namespace engine
