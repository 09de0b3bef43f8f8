#include "game/shell/main_manager.h"

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/render/particle_effect.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

struct MainMenuTest : testing::GameFixture {
    int initializeCalls() { return host->simulatedAds().initializeCalls(); }
    engine::SceneObject& privacy() { return find("/Canvas/PrivacyPanel"); }
    engine::SceneObject& buttons() { return find("/Canvas/CanvasButtons"); }
    // The frame run here is the new visit's start frame, so callers count their delays from after
    // it.
    void backToMenu() {
        e().loadScene("0MainScene");
        frames(1);
    }
};

TEST_F(MainMenuTest, TheFirstRunShowsThePrivacyNoticeAndStartsTheAdvertsOnlyAfterOk) {
    start();
    EXPECT_TRUE(privacy().activeSelf());
    // The second of waiting would reveal an initialisation that was merely delayed and not held
    // back by the notice.
    seconds(1);
    EXPECT_EQ(initializeCalls(), 0);
    confirmPrivacy();
    EXPECT_FALSE(privacy().activeSelf());
    EXPECT_EQ(host->settings().read("PrivacyPanelShownOnce"), 1);
    EXPECT_EQ(initializeCalls(), 1);

    restart();
    EXPECT_FALSE(privacy().activeSelf()) << "confirmed for good";
    // The consent card's start (an answer is stored) and the menu's both ask, in the same
    // frame, before the network can answer.
    EXPECT_EQ(initializeCalls(), 2) << "initialised at once in a later run";
}

TEST_F(MainMenuTest, ReopeningTheNoticeAndConfirmingAgainDoesNotInitialiseTwice) {
    start();
    confirmPrivacy();
    // The privacy button sits among the buttons that stay hidden for three seconds, so it cannot
    // be tapped sooner.
    seconds(3.5f);  // initialised, and the buttons are out
    tap(find("/Canvas/CanvasButtons/PrivacyButton"));
    EXPECT_TRUE(privacy().activeSelf());
    confirmPrivacy();
    EXPECT_FALSE(privacy().activeSelf());
    seconds(1);
    EXPECT_EQ(initializeCalls(), 1);
}

TEST_F(MainMenuTest, TheMusicStartsOncePerProcess) {
    start();
    EXPECT_EQ(channel("loopSource").clip, clip("BGSound"));
    EXPECT_EQ(channel("loopSource").playOperations, 1);
    EXPECT_TRUE(MainManager::isInstentitated);
    seconds(2);
    e().loadScene("2SelectionScene");
    frames(5);
    backToMenu();
    EXPECT_EQ(channel("loopSource").playOperations, 1) << "not restarted on a second visit";
    // Two seconds were played before the scene changes. Music started again on the second visit
    // would stand near zero, even with the play count unnoticed.
    EXPECT_GT(channel("loopSource").position, 1.9);
}

TEST_F(MainMenuTest, TheButtonsAreHiddenForTheFirstThreeSecondsOfEveryVisit) {
    start();
    for (int visit = 0; visit < 2; ++visit) {
        // The same 179 frames serve both visits, because backToMenu() at the end of the loop has
        // already run the second visit's start frame.
        frames(179);  // the start frame ran already: 180 frames make 3 s
        EXPECT_FALSE(buttons().activeSelf()) << "visit " << visit;
        frames(1);
        EXPECT_TRUE(buttons().activeSelf()) << "visit " << visit;
        backToMenu();
    }
}

TEST_F(MainMenuTest, AnInterstitialIsAskedFor0Point2SecondsAfterAVisitThatWasDueOne) {
    start();
    confirmPrivacy();
    seconds(1.5f);  // initialised and an interstitial loaded
    // The visit without an advert comes first: an interstitial from the other one would still be
    // on screen and spoil the check that nothing shows.
    for (bool due : {false, true}) {
        MainManager::showAdNow = due;
        backToMenu();
        // The flag is used up in the start frame, so one due advert is not asked for again on the
        // next visit.
        EXPECT_FALSE(MainManager::showAdNow);
        // The request falls at frame 12 (0.2 s), so 11 frames stop one short. The three that
        // follow reach frame 14, which leaves two for the advert to appear.
        frames(11);
        EXPECT_FALSE(host->simulatedAds().onScreen().has_value()) << "not before 0.2 s";
        frames(3);
        EXPECT_EQ(host->simulatedAds().onScreen().has_value(), due) << "due " << due;
    }
}

TEST_F(MainMenuTest, TheMiniGameButtonPicksEitherGameWithEvenChance) {
    start();
    auto& menu = find("/Managers/MainManager").get<MainManager>();
    int first = 0;
    const int draws = 400;
    for (int i = 0; i < draws; ++i) {
        // The scene change waits for the next frame. No frame runs inside the loop, so the menu
        // stays alive and can be asked 400 times.
        menu.loadMiniGame();
        if (MainManager::selectedSceneName == "10MiniGame1") {
            ++first;
        } else {
            EXPECT_EQ(MainManager::selectedSceneName, "11MiniGame2");
        }
    }
    // The count must lie between 160 and 240. An even draw averages 200 with a standard deviation
    // of 10, so the limits are four deviations away and chance alone rarely crosses them.
    EXPECT_GT(first, draws * 4 / 10);
    EXPECT_LT(first, draws * 6 / 10);
    frames(1);
    EXPECT_EQ(e().activeSceneName(), "1LoadingScene");
}

TEST_F(MainMenuTest, TheSmallTruckDrivesAfterOneSecondAndItsSmokeStartsOnce) {
    start();
    // The truck and its smoke are found by their place among the children, so reordering the
    // title's children in the scene breaks this test.
    engine::SceneObject& small = find("/Canvas/Title").child(1);
    auto& smoke = small.child(3).get<engine::ParticleEffect>();
    EXPECT_FALSE(small.get<engine::Animation>().enabled());
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_TRUE(find("/Canvas/BigTruck/Smoke").get<engine::ParticleEffect>().isPlaying());
    seconds(1);
    EXPECT_TRUE(small.get<engine::Animation>().enabled());
    EXPECT_TRUE(smoke.isPlaying());
    EXPECT_EQ(channel("loopSource1").clip, clip("truckEnginSound"));

    // Already smoking on a later visit: it is left as it is, not started again.
    backToMenu();
    // The reload replaced the scene's objects, so the smoke is looked up again; the earlier
    // references belong to the visit that ended.
    auto& again = find("/Canvas/Title").child(1).child(3).get<engine::ParticleEffect>();
    again.play();
    // The two counts are taken at 0.9 s and 1.1 s, on either side of the one second mark at which
    // the truck sets off. A restart there would clear the particles and lower the second count.
    seconds(0.9f);
    const std::size_t before = again.particleCount();
    seconds(0.2f);
    EXPECT_TRUE(again.isPlaying());
    EXPECT_GE(again.particleCount(), before) << "its particles were not cleared by a restart";
}

TEST_F(MainMenuTest, AStoredConsentRefusalStaysAndNoAnswerBecomesConsent) {
    struct Case {
        std::optional<int> stored;
        int after;
    };
    for (const Case c : {Case{std::nullopt, 1}, Case{0, 0}, Case{1, 1}}) {
        // Each case begins with empty storage, so the answer saved by the case before cannot
        // decide this one.
        wipeData();
        start();
        // A stored answer has to be there before the menu starts, hence the restart after writing
        // it. Without one, the first start itself must turn the missing answer into 1.
        if (c.stored) {
            host->settings().write("ConsentSet", *c.stored);
            restart();
        }
        EXPECT_EQ(host->settings().read("ConsentSet"), c.after) << (c.stored ? *c.stored : -1);
    }
}

TEST_F(MainMenuTest, TheStoreAndWebButtonsOpenTheirLinksOnlyOnceAGrownUpPassesTheGate) {
    start();
    confirmPrivacy();
    seconds(3.5f);
    struct Case {
        const char* button;
        const char* link;
    };
    for (const Case& c :
         {Case{"StoreButton", "link opened: market://details?id=com.truckyard.game"},
          Case{"WebButton", "link opened: https://truckyard.example"}}) {
        SCOPED_TRACE(c.button);
        auto mark = e().log().nextSequence();
        tap(find(std::string("/Canvas/CanvasButtons/") + c.button));
        EXPECT_EQ(channel("effectSource").lastStarted, clip("buttonClick"));
        seconds(2);
        EXPECT_EQ(logCount("link opened", mark), 0) << "a tap alone opens nothing";
        answerGate();
        EXPECT_EQ(logCount(c.link, mark), 1);
        EXPECT_EQ(logCount("link opened", mark), 1);
    }
}

TEST_F(MainMenuTest, TheMenuTurnsMultiTouchOffAndKeepsTheScreenAwake) {
    start();
    EXPECT_FALSE(host->device().multiTouch());
    EXPECT_TRUE(host->device().keepScreenAwake());
}

}  // namespace
}  // namespace game
