/*
 * Plays the shipped game with the ad test panel added and follows a rewarded video from the tap to
 * the unlocked truck. A tap reaches RewardedVideo, which shows the shared video and asks for the
 * next one; when the network reports the reward, the lock named by SelectionManager::selectedLock
 * is opened and stored under its LocksStatus key. Tests have to start a scene before they spawn
 * the panel, and must let time pass for loads and rewards to arrive. The last three tests cover
 * the panel's buttons for the advert service and the absence of the panel from the catalogue's
 * scenes.
 */
#include "game/ads/rewarded_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/content/content.h"
#include "engine/content/scene_loader.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/ads/admob_mediation.h"
#include "game/ads/ads_calling_script.h"
#include "game/ads/mob_ads_network.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::AdEvent;
using engine::AdKind;
using engine::SceneObject;

// Counting this line shows how often the reward was given, which the lock cannot tell, since
// opening it twice looks the same as once.
constexpr const char* kRewardLine = "Rewarded video: the reward has been given";

// The shipped game with the ad test panel placed in the scene being played, as a tester would.
struct RewardedVideoTest : testing::GameFixture {
    engine::SimulatedAdNetwork& sim() { return host->simulatedAds(); }
    // Needs a running scene to put the panel in. The panel goes when that scene does, while the
    // RewardedVideo it brings along survives.
    SceneObject& spawnPanel() {
        SceneObject& panel =
            host->content().loader().instantiate(e(), "debug/ad_test_panel", nullptr);
        e().runFrame();
        return panel;
    }
    // Throws instead of reading through a null pointer when no panel has been spawned yet. With
    // several copies alive this is the first one.
    RewardedVideo& video() {
        if (!RewardedVideo::instance) throw std::runtime_error("no RewardedVideo");
        return *RewardedVideo::instance;
    }
    SelectionManager& carousel() {
        return find("/Managers/SelectionManager").get<SelectionManager>();
    }
    SceneObject& roller() { return find("/Canvas/Trucks/RoadRoller"); }
    SceneObject& olderVideoButton() { return find("/AdTestPanel/Panel/OlderVideo"); }
    // Counts requests, not videos that arrived: a request made offline adds one as well.
    int videoLoads() { return sim().requestCount(AdKind::Video); }
    /// The carousel with the panel on it, its first video loaded, more than 3 s after it started
    /// (the second registration call has been made), and the road roller's lock offered.
    void carouselWithLoadedVideo() {
        start("2SelectionScene");
        spawnPanel();
        seconds(3.2f);
        ASSERT_TRUE(video().isInstentiated);
        ASSERT_TRUE(host->ads().rewardBasedVideo()->isLoaded());
        // One step back brings the road roller round, and the wait lets the move finish before its
        // lock is tapped.
        carousel().changePosBackward();
        seconds(1.1f);
        tap(roller().child(0));
        ASSERT_EQ(SelectionManager::selectedLock, 1);
        // Closing the offer leaves selectedLock at 1, so a video started from the test panel still
        // opens the road roller.
        tap(find("/Canvas/WatchVideoPanel/Panel/CloseButton"));
    }
};

TEST_F(RewardedVideoTest, AWatchedVideoUnlocksOnceWritesTheKeyAndAsksForOneMoreVideo) {
    carouselWithLoadedVideo();
    const auto video = host->ads().rewardBasedVideo();
    EXPECT_EQ(video->handlerCount(AdEvent::Rewarded), 1u) << "registered once, not at 3 s again";
    EXPECT_EQ(logCount("rigetered"), 2) << "the start and the 3 s call both say so";
    // The setup makes requests of its own, so the later counts are taken relative to this one.
    const int loads = videoLoads();

    tap(olderVideoButton());
    ASSERT_TRUE(sim().onScreen());
    EXPECT_EQ(sim().onScreen()->kind, AdKind::Video);
    EXPECT_EQ(videoLoads(), loads + 1) << "the next video is asked for at once";
    seconds(1);
    ASSERT_TRUE(sim().watchAdvertToEnd());
    // The reward takes effect as frames run, so a short wait comes before the lock and the key are
    // checked.
    seconds(0.3f);

    EXPECT_EQ(roller().childCount(), 0u) << "the lock is gone";
    EXPECT_TRUE(roller().get<engine::Button>().interactable);
    EXPECT_EQ(host->settings().read("LocksStatus1"), 1);
    EXPECT_EQ(logCount(kRewardLine), 1);
    EXPECT_EQ(videoLoads(), loads + 2) << "one follow-up request after the reward";
    EXPECT_EQ(logCount("is not there"), 0);
    // Two more seconds would reveal a reward given a second time.
    seconds(2);
    EXPECT_EQ(logCount(kRewardLine), 1);
}

TEST_F(RewardedVideoTest, AfterAVideoClosedEarlyTheNextShowPlaysAndRewards) {
    carouselWithLoadedVideo();
    tap(olderVideoButton());
    seconds(1);
    // Closing after 1 s, well before the countdown ends, must neither open the lock nor write the
    // key.
    ASSERT_TRUE(sim().closeAdvert());
    seconds(1);
    EXPECT_EQ(roller().childCount(), 1u) << "closed early: no reward";
    EXPECT_FALSE(host->settings().hasKey("LocksStatus1"));

    tap(olderVideoButton());
    ASSERT_TRUE(sim().onScreen()) << "the video asked for during the first showing is loaded";
    EXPECT_EQ(logCount("simulated network"), 0) << "no failure to load or to show";
    seconds(5.5f);  // the whole countdown of the shipped network
    // rewardGranted belongs to the advert on screen, so it has to be read before the close.
    ASSERT_TRUE(sim().onScreen()->rewardGranted) << "the load after show kept the countdown";
    sim().closeAdvert();
    seconds(0.3f);
    EXPECT_EQ(roller().childCount(), 0u);
    EXPECT_EQ(host->settings().read("LocksStatus1"), 1);
}

TEST_F(RewardedVideoTest, WithNoVideoTheCarouselsPictureShowsForHalfASecondAndAVideoIsAskedFor) {
    // Passing false starts the game without a network, as the logged failure below confirms.
    start("2SelectionScene", false);
    spawnPanel();
    seconds(3);  // offline: the first request failed
    EXPECT_GE(logCount("Rewarded video failed to load: simulated network: no network"), 1);
    const int loads = videoLoads();
    SceneObject& picture = *carousel().noInternetPanel;

    tap(olderVideoButton());
    EXPECT_TRUE(picture.activeSelf());
    EXPECT_EQ(videoLoads(), loads + 1);
    // The two waits close in on the limit from both sides: the picture is still up at 0.45 s and
    // gone at 0.55 s.
    seconds(0.45f);
    EXPECT_TRUE(picture.activeSelf());
    seconds(0.1f);
    EXPECT_FALSE(picture.activeSelf()) << "hidden 0.5 s after it showed";
    EXPECT_FALSE(sim().onScreen());
}

TEST_F(RewardedVideoTest, AwayFromTheCarouselShowingStillAsksAndTheRewardIsKept) {
    start("0MainScene");
    spawnPanel();
    seconds(2.6f);
    const int loads = videoLoads();
    // There is no carousel here to choose a lock, so the static is set by hand; 0 is the lock of
    // the hydraulic hammer.
    SelectionManager::selectedLock = 0;
    // Fill is switched off after the first video has loaded. That one can still be played, and the
    // requests that follow bring nothing.
    sim().setFill(false);

    // No video: nothing to show the picture in, and still a request.
    auto mark = e().log().nextSequence();
    video().showAdmobRewardedVideo();  // the first video is loaded, so this one plays
    ASSERT_TRUE(sim().watchAdvertToEnd());
    seconds(0.3f);
    EXPECT_EQ(host->settings().read("LocksStatus0"), 1) << "the reward is not lost";
    EXPECT_EQ(logCount(kRewardLine, mark), 1);
    seconds(1);
    ASSERT_FALSE(host->ads().rewardBasedVideo()->isLoaded());
    // A fresh baseline: the showing above made requests too, and the next call, with no video
    // loaded, must add exactly one.
    const int before = videoLoads();
    video().showAdmobRewardedVideo();
    seconds(1);
    EXPECT_EQ(videoLoads(), before + 1);
    EXPECT_GT(before, loads);
    EXPECT_EQ(logCount("MissingReference", mark), 0);
    EXPECT_EQ(logCount("RewardedVideo.", mark), 0) << "no error line of the script";

    // The carousel, where the lock of an earlier reward starts gone.
    restart("2SelectionScene");
    EXPECT_EQ(find("/Canvas/Trucks/HydraulicHammer").childCount(), 0u);
}

TEST_F(RewardedVideoTest, EveryCopySurvivesButEachEventReachesOneHandler) {
    start("0MainScene");
    spawnPanel();
    seconds(3.5f);
    RewardedVideo* first = &video();
    // The change passes through the loading scene, so the first script has to survive two scene
    // loads.
    changeScene(e(), "2SelectionScene");
    ASSERT_TRUE(waitForScene("1LoadingScene"));
    EXPECT_EQ(e().find("/AdTestPanel"), nullptr) << "the panel goes with its scene";
    EXPECT_NE(e().find("/RewardedVideo"), nullptr) << "the video script does not";
    passLoadingScreen();
    ASSERT_TRUE(waitForScene("2SelectionScene"));
    spawnPanel();  // a second copy
    seconds(3.5f);
    EXPECT_EQ(&video(), first) << "instance is the first copy";
    EXPECT_EQ(e().findObjectsOfType<RewardedVideo>().size(), 2u);
    const auto shared = host->ads().rewardBasedVideo();
    // Two scripts are alive, but the shared video holds one handler for each of these events; with
    // two for Rewarded, a single video would be rewarded twice.
    for (AdEvent ev : {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Rewarded})
        EXPECT_EQ(shared->handlerCount(ev), 1u) << engine::adEventName(ev);

    SelectionManager::selectedLock = 0;
    // This button belongs to the second panel, the first having gone with the menu scene.
    tap(olderVideoButton());
    ASSERT_TRUE(sim().watchAdvertToEnd());
    seconds(0.3f);
    EXPECT_EQ(logCount(kRewardLine), 1);
    EXPECT_EQ(find("/Canvas/Trucks/HydraulicHammer").childCount(), 0u);
}

TEST_F(RewardedVideoTest, VideoRequestsAskForNonPersonalisedAdvertsWithoutConsent) {
    struct Case {
        std::optional<int> consent;
        bool npa;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.consent ? std::to_string(*c.consent) : "absent");
        // Each case starts from empty data, so a consent value stored by the case before does not
        // carry over.
        wipeData();
        start("2SelectionScene");
        // Written before the panel appears, because its script makes the request that is examined.
        if (c.consent) host->settings().write("ConsentSet", *c.consent);
        spawnPanel();
        seconds(2.2f);
        const auto requests = sim().requests();
        // Searches from the end for the newest video request, as the list can hold requests of
        // other kinds too.
        auto last = std::find_if(requests.rbegin(), requests.rend(),
                                 [](const auto& r) { return r.kind == AdKind::Video; });
        ASSERT_NE(last, requests.rend());
        EXPECT_EQ(last->unitId, "sim-test-video");
        EXPECT_EQ(last->request.extras.count("npa"), c.npa ? 1u : 0u);
        if (c.npa) {
            EXPECT_EQ(last->request.extras.at("npa"), "1");
        }
        // Unlike the requests of MobAdsNetwork, which carry the keyword game, these carry none.
        EXPECT_TRUE(last->request.keywords.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// The test panel

TEST_F(RewardedVideoTest, TheTestPanelCountsTheRewardedAnswersAndInitialiseClearsOnlyTheTexts) {
    start("0MainScene");  // a first run: the privacy notice is up and nothing initialised
    SceneObject& panel = spawnPanel();
    auto& calls = panel.get<AdsCallingScript>();
    auto text = [&](const char* name) {
        return find(std::string("/AdTestPanel/Panel/") + name).get<engine::Text>().text;
    };
    // Nothing initialised yet: the ad service fails at once.
    tap(find("/AdTestPanel/Panel/ShowRewardedAd"));
    EXPECT_EQ(calls.fails, 1);
    EXPECT_EQ(text("FailCount"), "1");

    // Initialise resets the texts but leaves the counters, so the two can differ until the next
    // answer rewrites the text.
    tap(find("/AdTestPanel/Panel/InitializeAds"));
    EXPECT_EQ(text("FailCount"), "0");
    EXPECT_EQ(calls.fails, 1) << "the counter itself stays";
    seconds(1.5f);
    ASSERT_TRUE(MobAdsNetwork::instance->initialized);
    // The second at the end of a round gives the next advert time to load, which the assert at the
    // top of the following round depends on.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(MobAdsNetwork::rewardedAd->isLoaded());
        tap(find("/AdTestPanel/Panel/ShowRewardedAd"));
        ASSERT_TRUE(sim().watchAdvertToEnd());
        seconds(1);
    }
    EXPECT_EQ(text("SuccessCount"), "2");
    tap(find("/AdTestPanel/Panel/InitializeAds"));
    EXPECT_EQ(text("SuccessCount"), "0");
    tap(find("/AdTestPanel/Panel/ShowRewardedAd"));
    sim().watchAdvertToEnd();
    seconds(0.2f);
    // The text jumps from 0 to 3 because it is written from the counter, which kept the two
    // earlier rewards.
    EXPECT_EQ(text("SuccessCount"), "3");
    EXPECT_EQ(calls.success, 3);
    EXPECT_EQ(calls.fails, 1);
}

TEST_F(RewardedVideoTest, TheTestPanelShowsAndHidesTheBannerAndShowsAnInterstitial) {
    start("0MainScene");
    spawnPanel();
    tap(find("/AdTestPanel/Panel/InitializeAds"));
    seconds(1.5f);
    ASSERT_TRUE(sim().bannerOnScreen()) << "a loaded banner shows by itself";
    tap(find("/AdTestPanel/Panel/HideBanner"));
    EXPECT_FALSE(sim().bannerOnScreen());
    tap(find("/AdTestPanel/Panel/ShowBanner"));
    EXPECT_TRUE(sim().bannerOnScreen());
    tap(find("/AdTestPanel/Panel/ShowIntersitial"));
    frames(2);
    ASSERT_TRUE(sim().onScreen());
    EXPECT_EQ(sim().onScreen()->kind, AdKind::Interstitial);
}

TEST_F(RewardedVideoTest, NoSceneAChildPlaysHoldsTheTestPanelAndTheServiceCarriesTheMediation) {
    start("0MainScene");
    ASSERT_TRUE(MobAdsNetwork::instance);
    EXPECT_NE(MobAdsNetwork::instance->object().find<AdmobMediation>(), nullptr);
    for (std::string_view scene : scenes::catalogue()) {
        SCOPED_TRACE(std::string(scene));
        e().loadScene(scene);
        e().runFrame();
        // Without this check a scene that failed to load could pass, since the one before it holds
        // no such scripts either.
        ASSERT_EQ(e().activeSceneName(), scene);
        EXPECT_TRUE(e().findObjectsOfType<AdsCallingScript>(true).empty());
        EXPECT_TRUE(e().findObjectsOfType<RewardedVideo>(true).empty());
    }
}

}  // namespace
}  // namespace game
