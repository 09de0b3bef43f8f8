#include "game/shell/selection_manager.h"

#include <gtest/gtest.h>

#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/ui/button.h"
#include "game/shell/main_manager.h"
#include "game/shell/trucks_slots.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

struct CarouselTest : testing::GameFixture {
    SelectionManager& carousel() {
        return find("/Managers/SelectionManager").get<SelectionManager>();
    }
    SceneObject& truck(const std::string& name) { return find("/Canvas/Trucks/" + name); }
    bool pressable(SceneObject& o) { return o.get<engine::Button>().interactable; }
    // Fails the running test if the two arrows differ, so a caller can treat the pair as one
    // state. The value returned is the forward arrow's.
    bool arrows() {
        bool f = pressable(*carousel().fowardButton), b = pressable(*carousel().backwardButton);
        EXPECT_EQ(f, b) << "the arrows go off and on together";
        return f;
    }
    // Where every truck stands and goes, as names, with its pose.
    struct Pose {
        std::string current, forward, back;
        engine::Vec3 position, scale;
    };
    // Keyed by truck name and not by place in the list, so two snapshots compare truck with truck
    // whatever order allTrucks has.
    std::map<std::string, Pose> poses() {
        std::map<std::string, Pose> out;
        for (auto& t : carousel().allTrucks) {
            auto& r = t->get<TrucksSlots>();
            out[t->name()] = {r.currentSlot->name(), r.fowardSlot->name(), r.backSlot->name(),
                              t->transform().position(), t->transform().localScale()};
        }
        return out;
    }
    // Slot names must match exactly, while positions and scales go through engine::arrived. A
    // truck that is missing from the second snapshot makes at() throw.
    void expectSame(const std::map<std::string, Pose>& a, const std::map<std::string, Pose>& b) {
        for (const auto& [name, p] : a) {
            const Pose& q = b.at(name);
            EXPECT_EQ(p.current, q.current) << name;
            EXPECT_EQ(p.forward, q.forward) << name;
            EXPECT_EQ(p.back, q.back) << name;
            EXPECT_TRUE(engine::arrived(p.position, q.position)) << name;
            EXPECT_TRUE(engine::arrived(p.scale, q.scale)) << name;
        }
    }
    // The wait of 1.1 s outlasts the turn, which takes about a second. Without it the arrows would
    // still be off and the next call's tap would do nothing.
    void turn(bool forward) {
        tap(forward ? *carousel().fowardButton : *carousel().backwardButton);
        seconds(1.1f);
    }
    /// From the menu with the adverts initialised and loaded, to the carousel.
    void reachCarouselWithAdverts(bool online = true) {
        start("0MainScene", online);
        confirmPrivacy();
        seconds(1.5f);
        tap(find("/Canvas/PlayButton"));
        passLoadingScreen();
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(waitForScene("2SelectionScene", 0.1f));
    }
};

TEST_F(CarouselTest, FiveForwardTurnsOrOneEachWayBringEveryTruckBackWithItsRecords) {
    start("2SelectionScene");
    const auto initial = poses();
    EXPECT_EQ(initial.at("CementMixer").current, "Slot_1");
    for (int i = 0; i < 5; ++i)
        turn(true);
    expectSame(initial, poses());
    // One turn each way must cancel out as well, so a backward turn has to undo the slot records
    // that the forward turn wrote and not just the positions.
    turn(true);
    turn(false);
    expectSame(initial, poses());
    EXPECT_TRUE(carousel().newSlotsList.empty());
    EXPECT_TRUE(carousel().newTrucksList.empty());
}

TEST_F(CarouselTest, TheTruckReachingTheFrontIsDrawnLastAndPressableAtOnce) {
    start("2SelectionScene");
    SceneObject& cement = truck("CementMixer");
    SceneObject& timber = truck("TimberLoader");
    EXPECT_TRUE(pressable(cement));
    EXPECT_FALSE(pressable(timber));
    tap(*carousel().fowardButton);  // the press frame and the release frame (the click)
    // Siblings are drawn in index order, so the last index, childCount - 1, puts the arriving
    // truck on top of the ones it passes.
    EXPECT_EQ(timber.siblingIndex(), static_cast<int>(timber.parent()->childCount()) - 1);
    EXPECT_TRUE(pressable(timber)) << "at the start of the turn";
    EXPECT_FALSE(pressable(cement)) << "leaving the front it is off at once";

    // A locked truck reaching the front: its lock becomes pressable, not the truck.
    seconds(1.1f);
    // The timber loader is in front after the forward turn above. The first turn back returns the
    // cement mixer, the second goes on to the road roller.
    turn(false);
    turn(false);  // the road roller (lock 1) comes round to the front
    SceneObject& roller = truck("RoadRoller");
    EXPECT_EQ(roller.get<TrucksSlots>().currentSlot->name(), "Slot_1");
    EXPECT_FALSE(pressable(roller));
    EXPECT_TRUE(pressable(roller.child(0)));
    // Once the truck leaves the front, its lock must stop taking presses too.
    turn(true);
    EXPECT_FALSE(pressable(roller.child(0)));
}

TEST_F(CarouselTest, BothArrowsStayOffForTheWholeTurnAndComeBackTogether) {
    start("2SelectionScene");
    EXPECT_TRUE(arrows());
    tap(*carousel().fowardButton);
    // Each pass checks before it steps, so the arrows are seen off from the click's frame through
    // 56 frames later. The loop's last step and the two frames after it make 59, by which time
    // both must be back on.
    for (int i = 0; i < 57; ++i) {  // the click came in the tap's second frame
        EXPECT_FALSE(arrows()) << "frame " << i;
        frames(1);
    }
    frames(2);
    EXPECT_TRUE(arrows());
}

TEST_F(CarouselTest, OfflineALockNeverOpensTheOfferAndShowsTheMessageForHalfASecond) {
    start("2SelectionScene", false);
    // One backward turn brings the road roller, a locked truck, to the front, where its lock takes
    // presses.
    turn(false);
    SceneObject& lock = truck("RoadRoller").child(0);
    tap(lock);
    EXPECT_FALSE(carousel().watchVideoPanel->activeSelf());
    EXPECT_TRUE(carousel().noInternetPanel->activeSelf());
    seconds(0.5f);
    EXPECT_FALSE(carousel().noInternetPanel->activeSelf());
}

TEST_F(CarouselTest, AWatchedVideoUnlocksTheTruckForGood) {
    reachCarouselWithAdverts();
    turn(false);
    SceneObject& roller = truck("RoadRoller");
    tap(roller.child(0));
    EXPECT_TRUE(carousel().watchVideoPanel->activeSelf());
    // The tap records which lock was meant, and the unlock after the video goes by this number.
    EXPECT_EQ(SelectionManager::selectedLock, 1);
    tap(find("/Canvas/WatchVideoPanel/Panel/WatchButton"));
    EXPECT_FALSE(carousel().watchVideoPanel->activeSelf());
    ASSERT_TRUE(host->simulatedAds().watchAdvertToEnd());
    // Gives the game a few frames to act on the finished video before the lock is looked for.
    frames(3);
    EXPECT_EQ(roller.childCount(), 0u) << "the lock is gone";
    EXPECT_TRUE(pressable(roller));
    EXPECT_EQ(host->settings().read("LocksStatus1"), 1);

    // The restart keeps the settings, so the stored 1 has to remove the lock while the scene
    // starts. The hydraulic hammer's lock has no stored value and must still be there.
    restart("2SelectionScene");
    frames(1);
    EXPECT_EQ(truck("RoadRoller").childCount(), 0u) << "unlocked in the next run too";
    EXPECT_EQ(truck("HydraulicHammer").childCount(), 1u);
}

TEST_F(CarouselTest, AVideoClosedEarlyKeepsTheLock) {
    reachCarouselWithAdverts();
    turn(false);
    tap(truck("RoadRoller").child(0));
    tap(find("/Canvas/WatchVideoPanel/Panel/WatchButton"));
    ASSERT_TRUE(host->simulatedAds().closeAdvert());
    seconds(0.5f);
    EXPECT_EQ(truck("RoadRoller").childCount(), 1u);
    // The key must be absent altogether, so a video closed early writes nothing, not even a 0.
    EXPECT_FALSE(host->settings().hasKey("LocksStatus1"));
}

TEST_F(CarouselTest, PressingTheFrontTruckStoresItsSceneAndTheFlags) {
    struct Case {
        std::string scene;
        bool advert;
        std::optional<bool> dropSide;  // none: left as it was
    };
    const Case cases[] = {
        {"3AssemblingSceneCementMixer", true, {}}, {"3.1AssemblingTimberLoaderScene", true, false},
        {"3.2AssemblingDropSide", true, true},     {"3.3AssemblingHudrolicHammer", true, {}},
        {"3.4AssemblingRoadRoller", true, {}},     {"0MainScene", false, {}},
    };
    start("2SelectionScene");
    // Running each scene with the flag false and then true tells setting it from leaving it alone.
    // An empty dropSide must give back whichever value was there, while 3.1 must end false and 3.2
    // true from both.
    for (bool before : {false, true})
        for (const Case& c : cases) {
            MainManager::showAdNow = false;
            SelectionManager::shwoRedTruckWashingScene = before;
            // Time is stopped first, so the scale of 1 checked below has to come from the call.
            e().clock().setTimeScale(0);
            carousel().loadSelectedScene(c.scene);
            EXPECT_EQ(MainManager::selectedSceneName, c.scene);
            EXPECT_EQ(MainManager::showAdNow, c.advert) << c.scene;
            EXPECT_EQ(SelectionManager::shwoRedTruckWashingScene, c.dropSide.value_or(before))
                << c.scene;
            EXPECT_EQ(e().clock().timeScale(), 1.0f);
        }
    start("2SelectionScene");
    // The calls above passed the scene name by hand; here the truck's own button must supply it.
    tap(truck("CementMixer"));
    EXPECT_EQ(MainManager::selectedSceneName, "3AssemblingSceneCementMixer");
    frames(1);
    EXPECT_EQ(e().activeSceneName(), "1LoadingScene");
}

TEST_F(CarouselTest, AnUnlockForALockThatIsGoneOnlyLogsOneError) {
    start("2SelectionScene");
    // Neither number belongs to a lock. Each must give exactly one log entry and leave no key in
    // the settings, or a bad number would be stored as an unlock.
    for (int lock : {7, -1}) {
        SelectionManager::selectedLock = lock;
        auto mark = e().log().nextSequence();
        carousel().onSucess();
        EXPECT_EQ(logCount("lock " + std::to_string(lock) + " is not there to unlock", mark), 1);
        EXPECT_FALSE(host->settings().hasKey("LocksStatus" + std::to_string(lock)));
    }
    // Here the number is a valid one but its lock is already open: the stored 1 makes the scene
    // start without lock 0, so a second unlock finds nothing to remove.
    host->settings().write("LocksStatus0", 1);
    restart("2SelectionScene");
    frames(1);
    SelectionManager::selectedLock = 0;
    auto mark = e().log().nextSequence();
    carousel().onSucess();
    EXPECT_EQ(logCount("lock 0 is not there to unlock", mark), 1);
}

}  // namespace
}  // namespace game
