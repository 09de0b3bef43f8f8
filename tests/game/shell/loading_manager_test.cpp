/*
 * Checks the loading screen between two scenes: its timed dots, the plate it picks, the sounds it
 * stops and where its next button leads. The screen takes its input from static fields of
 * MainManager, the advert flag and the name of the next scene, so tests set these before loading
 * it. One frame then loads and starts the scene, and times are counted from that frame at 60
 * frames a second.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "game/shell/main_manager.h"
#include "game/shell/sound_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

struct LoadingScreenTest : testing::GameFixture {
    /// Enters the loading screen from the carousel scene, with the flag and network given.
    void enter(bool online, bool interstitialDue, const std::string& next = "2SelectionScene") {
        // The carousel scene is started first and the static fields are set after it, so the
        // loading scene finds exactly these values when it starts.
        start("2SelectionScene", online);
        MainManager::showAdNow = interstitialDue;
        MainManager::selectedSceneName = next;
        e().loadScene("1LoadingScene");
        frames(1);  // the scene loads and starts in this frame
        ASSERT_EQ(e().activeSceneName(), "1LoadingScene");
    }
    // Gives the three dots from left to right as digits, so "110" means the first two are lit.
    std::string dots() {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += find("/Canvas/LoadingPanel").child(i).activeSelf() ? '1' : '0';
        return s;
    }
};

TEST_F(LoadingScreenTest, TheDotsFollowTheirStepsAndTheButtonShowsAt3Point3Seconds) {
    enter(true, false);
    // (seconds since the start, dots lit, plate shown) at each step boundary; the step at t
    // runs in the frame where t seconds have passed.
    struct Step {
        float at;
        const char* dots;
    };
    // A round begins every 0.9 s, at 0.2, 1.1, 2.0 and 2.9 s, and lights a further dot every 0.2
    // s. The fourth round gets no third dot: at 3.3 s the plate gives way to the button.
    const Step steps[] = {{0.1f, "000"}, {0.2f, "100"}, {0.4f, "110"}, {0.6f, "111"},
                          {1.1f, "100"}, {1.3f, "110"}, {1.5f, "111"}, {2.0f, "100"},
                          {2.2f, "110"}, {2.4f, "111"}, {2.9f, "100"}, {3.1f, "110"}};
    int frame = 0;  // frames run since the start frame
    for (const Step& s : steps) {
        // Steps are turned into whole frame numbers, rounded so that a product just under a whole
        // number does not lose a frame. From 0.2 s (frame 12) to 0.4 s (frame 24) the loop runs 12
        // frames.
        const int target = static_cast<int>(std::lround(s.at * 60));
        frames(target - frame);
        frame = target;
        EXPECT_EQ(dots(), s.dots) << "at " << s.at << " s";
        EXPECT_TRUE(find("/Canvas/LoadingPanel").activeSelf());
        EXPECT_FALSE(find("/Canvas/NextButton").activeSelf());
    }
    // The button is due at frame 198 and the last step ended at frame 186, so 11 frames lead to
    // frame 197, one short.
    frames(static_cast<int>(std::lround(3.3 * 60)) - 1 - frame);
    EXPECT_FALSE(find("/Canvas/NextButton").activeSelf()) << "not a frame early";
    frames(1);
    EXPECT_FALSE(find("/Canvas/LoadingPanel").activeSelf());
    EXPECT_TRUE(find("/Canvas/NextButton").activeSelf());
    EXPECT_TRUE(e().module<engine::TweenSystem>().isTweening(find("/Canvas/NextButton"),
                                                             engine::TweenKind::Scale));
    seconds(0.15f);
    EXPECT_LT(find("/Canvas/NextButton").transform().localScale().x, 1.0f) << "it pulses";
}

TEST_F(LoadingScreenTest, APauseLeftBehindDoesNotHoldTheDots) {
    start("2SelectionScene");
    // The time scale outlives a scene change, so a pause from the scene before would stop the dots
    // unless the loading screen set it back to 1.
    e().clock().setTimeScale(0);
    e().loadScene("1LoadingScene");
    frames(1);
    EXPECT_EQ(e().clock().timeScale(), 1.0f);
    // A quarter of a second falls between the first dot at 0.2 s and the second at 0.4 s.
    seconds(0.25f);
    EXPECT_EQ(dots(), "100");
}

TEST_F(LoadingScreenTest, ThePlateAnnouncesAnAdvertOnlyWhenOneIsDueAndTheDeviceIsOnline) {
    struct Case {
        bool online, due;
        const char* plate;
    };
    for (const Case c : {Case{true, true, "plate_ad"}, Case{false, true, "plate"},
                         Case{true, false, "plate"}, Case{false, false, "plate"}}) {
        enter(c.online, c.due);
        EXPECT_EQ(find("/Canvas/LoadingPanel").get<engine::Image>().sprite->name, c.plate)
            << "online " << c.online << ", due " << c.due;
        // The menu clears the flag on its own start, so the loading screen must leave it set for
        // the menu to act on.
        EXPECT_EQ(MainManager::showAdNow, c.due) << "the flag is only read";
    }
}

TEST_F(LoadingScreenTest, MachineLoopsStopButTheMusicAndTheTruckGoOn) {
    start("0MainScene");
    SoundManager& s = *SoundManager::instance;
    s.PlayLoop1(s.gasTruckEngineSound);
    s.PlayLoop2(s.cementMixerSound);
    s.PlayLoopEffect(s.spraySound);
    s.PlayLoopEffect1(s.spongeSound);
    e().loadScene("1LoadingScene");
    frames(1);
    // Both are checked because a channel could fall silent and still hold its clip.
    for (const char* ch : {"loopSource1", "loopSource2", "effectloopSource", "effectloopSource1"}) {
        EXPECT_TRUE(channel(ch).sounding.empty()) << ch;
        EXPECT_EQ(channel(ch).clip, nullptr) << ch;
    }
    EXPECT_EQ(channel("loopSource").clip, clip("BGSound"));
    seconds(1.5f);
    EXPECT_LT(find("/Canvas/Truck").transform().localScale().x, 1.0f)
        << "the truck bobs after 1.2 s";
}

TEST_F(LoadingScreenTest, TheNextButtonOpensTheStoredSceneOrTheMenuWhenThereIsNone) {
    enter(true, false, "2SelectionScene");
    passLoadingScreen();
    EXPECT_TRUE(waitForScene("2SelectionScene", 0.1f));

    // A name that is no scene of the game leads to the menu and is logged once.
    for (const char* bad : {"", "12Nowhere"}) {
        enter(true, false, bad);
        // Taken after the loading screen has started, so the count covers just what passing it
        // logs.
        auto mark = e().log().nextSequence();
        passLoadingScreen();
        EXPECT_TRUE(waitForScene("0MainScene", 0.1f)) << "'" << bad << "'";
        EXPECT_EQ(
            logCount("the next scene '" + std::string(bad) + "' is not a scene of the game", mark),
            1);
    }
}

}  // namespace
}  // namespace game
