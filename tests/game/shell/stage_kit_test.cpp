/*
 * Tests the helpers for playing and stopping sounds, for leaving to another scene and for the
 * interstitial flag. The sound helpers take a channel and a pointer to a SoundManager member, so
 * the clip is looked up on the registered manager, and with none registered the calls stay silent.
 * The flag and the target scene are static members of MainManager, which the tests read directly.
 */
#include "game/shell/stage_kit.h"

#include <gtest/gtest.h>

#include "game/shell/main_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using stage::Channel;
using StageKitTest = testing::GameFixture;

TEST_F(StageKitTest, SoundsGoToTheRegisteredManagerOnEveryChannel) {
    start();
    struct Case {
        Channel channel;
        const char* field;
    };
    // Effect is not in the table because one-shots leave the channel's clip empty; it is checked
    // by its play count further down.
    const Case cases[] = {
        {Channel::Loop1, "loopSource1"},
        {Channel::Loop2, "loopSource2"},
        {Channel::LoopEffect, "effectloopSource"},
        {Channel::LoopEffect1, "effectloopSource1"},
        {Channel::Loop, "loopSource"},
    };
    for (const auto& c : cases) {
        stage::play(c.channel, &SoundManager::craneSound);
        frames(1);
        EXPECT_EQ(channel(c.field).clip, clip("craneSound")) << c.field;
        stage::stop(c.channel);
        frames(1);
        EXPECT_EQ(channel(c.field).clip, nullptr) << c.field;
    }
    const int before = channel("effectSource").playOperations;
    stage::play(Channel::Effect, &SoundManager::hitSound);
    stage::click();
    stage::cheer();
    frames(1);
    // One play each for the hit, the click and the cheer, all on the effect channel.
    EXPECT_EQ(channel("effectSource").playOperations, before + 3);
}

TEST_F(StageKitTest, WithoutASoundManagerEverySoundCallIsSilent) {
    start("4RefilingScene");  // started on its own: no sound manager registers
    ASSERT_EQ(SoundManager::registered(), nullptr);
    const auto mark = e().log().nextSequence();
    // Both play and stop are tried on all six channels, because each of them has to cope with a
    // missing manager.
    for (Channel c : {Channel::Effect, Channel::Loop, Channel::Loop1, Channel::Loop2,
                      Channel::LoopEffect, Channel::LoopEffect1}) {
        stage::play(c, &SoundManager::hitSound);
        stage::stop(c);
    }
    stage::cheer();
    stage::click();
    stage::showInterstitial();  // no ad service either
    frames(1);
    EXPECT_EQ(e().log().count(engine::LogLevel::Error, mark), 0u);
}

TEST_F(StageKitTest, LeavingGoesThroughTheLoadingScreenAtNormalSpeed) {
    start("2SelectionScene");
    // Starts from a stopped clock, so the scale of 1 below has to come from leaveTo. A loading
    // screen entered at 0 would have no game time to run on.
    e().clock().setTimeScale(0);
    stage::leaveTo(e(), scenes::kWorkCementMixer);
    EXPECT_EQ(MainManager::selectedSceneName, scenes::kWorkCementMixer);
    EXPECT_EQ(e().clock().timeScale(), 1);
    EXPECT_TRUE(waitForScene(std::string(scenes::kLoading), 0.1f));
    passLoadingScreen();
    EXPECT_TRUE(waitForScene(std::string(scenes::kWorkCementMixer), 0.1f));
}

TEST_F(StageKitTest, TheInterstitialFlagIsTakenOnce) {
    start();
    stage::raiseInterstitialFlag();
    EXPECT_TRUE(MainManager::showAdNow);
    // Taking reads and clears the flag in one call: the first gives true and the second false, so
    // one raise leads to one interstitial at most.
    EXPECT_TRUE(stage::takeInterstitialFlag());
    EXPECT_FALSE(MainManager::showAdNow);
    EXPECT_FALSE(stage::takeInterstitialFlag());
}

}  // namespace
}  // namespace game
