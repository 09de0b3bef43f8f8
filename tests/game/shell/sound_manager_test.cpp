/*
 * Tests the sound manager by the state its audio channels are left in: clip, position, loop flag,
 * the list of what is sounding and a running count of plays. Each test starts at the menu, where
 * the manager registers, and reaches it through the static instance. Between them they cover loops
 * against one-shots, the one manager that outlives scene changes, and the random cheer.
 */
#include "game/shell/sound_manager.h"

#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

namespace game {
namespace {

struct SoundManagerTest : testing::GameFixture {
    SoundManager& sound() { return *SoundManager::instance; }
};

TEST_F(SoundManagerTest, PlaysRestartLoopsAndOneShotsMixUntilStopped) {
    start();
    SoundManager& s = sound();
    s.PlayLoop1(s.gasTruckEngineSound);
    seconds(0.5f);
    // Shows that the loop has moved on, so the 0.0 below has to come from the restart.
    EXPECT_GT(channel("loopSource1").position, 0.4);
    s.PlayLoop1(s.gasTruckEngineSound);  // the same clip again starts it over
    EXPECT_EQ(channel("loopSource1").position, 0.0);
    EXPECT_EQ(channel("loopSource1").clip, clip("gasTruckEngineSound"));
    EXPECT_TRUE(channel("loopSource1").looping);

    const int before = channel("effectSource").playOperations;
    s.PlayEffect(s.buttonClick);
    s.PlayEffect(s.bellSound);
    EXPECT_EQ(channel("effectSource").sounding.size(), 2u) << "both one-shots are heard";
    EXPECT_EQ(channel("effectSource").playOperations, before + 2);
    EXPECT_EQ(channel("effectSource").clip, nullptr) << "one-shots leave the channel's clip alone";
    s.StopEffect();
    EXPECT_TRUE(channel("effectSource").sounding.empty());

    s.PlayEffect(nullptr);  // an empty clip plays nothing
    EXPECT_TRUE(channel("effectSource").sounding.empty());
    s.StopLoop1();
    EXPECT_TRUE(channel("loopSource1").sounding.empty());
    // A stopped loop gives up its clip as well as falling silent.
    EXPECT_EQ(s.loopSource1->clip, nullptr);
}

TEST_F(SoundManagerTest, OnlyTheFirstSoundManagerRegistersAndItSurvivesEverySceneChange) {
    start();
    SoundManager* first = SoundManager::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(SoundManager::isInstantiated);
    EXPECT_EQ(first->object().scene(), &e().survivors());
    // The menu comes twice in a row so that loading it over itself is covered too. Each visit
    // brings a new copy and the one before goes with its scene, which leaves two managers at the
    // end.
    for (const char* scene : {"1LoadingScene", "2SelectionScene", "0MainScene", "0MainScene"}) {
        e().loadScene(scene);
        frames(2);
        EXPECT_EQ(SoundManager::instance.get(), first) << scene;
    }
    EXPECT_EQ(e().findObjectsOfType<SoundManager>().size(), 2u)
        << "the menu's new copy lives with its scene";
    // The copy plays nothing: only the registered one has ever started the music.
    for (SoundManager* copy : e().findObjectsOfType<SoundManager>())
        if (copy != first) {
            EXPECT_EQ(copy->loopSource->clip, nullptr);
        }
}

TEST_F(SoundManagerTest, ACheerIsDrawnFromTheListAndAnEmptyListMeansNoCheer) {
    start();
    SoundManager& s = sound();
    std::set<std::string> heard;
    // The draw is random, so the loop is long: if the three cheers are equally likely, a given one
    // is missed 60 times with a chance of (2/3)^60, about 3 in 100 billion.
    for (int i = 0; i < 60; ++i)
        heard.insert(s.randomCheer()->name);
    EXPECT_EQ(heard, (std::set<std::string>{"cheer1", "cheer2", "cheer3"}));
    s.cheerUpSounds.clear();
    EXPECT_EQ(s.randomCheer(), nullptr);
    // An empty list gives null and PlayEffect accepts null, so the two can be chained without a
    // check in between.
    s.PlayEffect(s.randomCheer());
    EXPECT_TRUE(channel("effectSource").sounding.empty());
}

}  // namespace
}  // namespace game
