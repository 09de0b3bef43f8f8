// The refuelling scenes as they ship, entered from the menu (so the sound manager is the one that
// registered there) and played frame by frame on the fixed 60 fps clock.
#include "game/preparation/fuel_refilling_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/effects/sprite_changer.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

struct FuelRefillingTest : testing::GameFixture {
    FuelRefillingManager* m = nullptr;

    /// Enters the scene as the loading screen's next button does; returns on its first frame.
    void enter(const std::string& scene) {
        start();
        LoadingManager::openScene(e(), scene);
        frames(1);
        ASSERT_EQ(e().activeSceneName(), scene);
        m = e().findObjectOfType<FuelRefillingManager>();
        ASSERT_NE(m, nullptr);
    }
    bool pressable() { return m->fuelMachine1->get<engine::Button>().interactable; }
    bool fuelling() { return m->fuelMachine2->activeInHierarchy(); }
    engine::AudioClip loop1() { return channel("loopSource1").clip; }
    int effects() { return channel("effectSource").playOperations; }
    /// The needle's angle about z in (-180, 180].
    float needleAngle() {
        float a = m->needle->transform().eulerAngles().z;
        return a > 180 ? a - 360 : a;
    }
    /// Runs frames until the hand shows (the 7 s step), then taps the pump.
    void waitAndTap() {
        while (!m->clickHand->activeInHierarchy())
            frames(1);
        tap(*m->fuelMachine1);
    }
};

TEST_F(FuelRefillingTest, EngineRunsFromOneSecondAndThePumpWaitsForSevenSeconds) {
    enter("4RefilingScene");
    seconds(0.9f);
    EXPECT_EQ(loop1(), nullptr);
    seconds(0.2f);
    EXPECT_EQ(loop1(), clip("gasTruckEngineSound"));

    // A tap on the pump before 7 s changes nothing.
    seconds(5.6f);
    ASSERT_FALSE(pressable());
    const int before = effects();
    tap(*m->fuelMachine1);
    EXPECT_FALSE(fuelling());
    EXPECT_TRUE(m->fuelMachine1->activeInHierarchy());
    EXPECT_TRUE(m->closeTenki->activeInHierarchy());
    EXPECT_EQ(effects(), before);
    EXPECT_FALSE(m->clickHand->activeInHierarchy());

    seconds(0.22f);  // 6.95 s since the start
    EXPECT_FALSE(m->clickHand->activeInHierarchy());
    EXPECT_FALSE(pressable());
    seconds(0.1f);
    EXPECT_TRUE(m->clickHand->activeInHierarchy());
    EXPECT_TRUE(pressable());
    EXPECT_EQ(loop1(), nullptr);
    EXPECT_FALSE(fuelling());
}

TEST_F(FuelRefillingTest, OneTapFuelsAndTheBellRingsInTheFrameTheNeedleStops) {
    enter("4RefilingScene");
    waitAndTap();
    auto& pump = *m->fuelMachineMain;
    EXPECT_TRUE(fuelling());
    EXPECT_FALSE(m->fuelMachine1->activeInHierarchy());
    EXPECT_FALSE(pressable());
    EXPECT_FALSE(m->clickHand->activeInHierarchy());
    EXPECT_TRUE(m->openTenki->activeInHierarchy());
    EXPECT_FALSE(m->closeTenki->activeInHierarchy());
    EXPECT_TRUE(pump.get<Viberator>().enabled());
    EXPECT_EQ(pump.get<engine::Canvas>().sortingOrder, 21);
    EXPECT_EQ(loop1(), clip("fuelFillingSound"));
    EXPECT_EQ(channel("effectSource").lastOneShot, clip("buttonClick"));

    // The needle turns steadily down to -43; the frame it gets there, and not before, the bell
    // rings and the pump stands exactly upright again.
    int framesToFull = 0;
    float last = needleAngle();
    const int clicks = effects();
    while (needleAngle() != FuelRefillingManager::kNeedleFull) {
        ASSERT_EQ(effects(), clicks) << "the bell before the needle is full";
        ASSERT_LT(framesToFull, 7 * 60) << "the needle never reached full";
        frames(1);
        ++framesToFull;
        EXPECT_LE(needleAngle(), last);
        last = needleAngle();
    }
    EXPECT_NEAR(framesToFull, 6 * 60, 2);
    EXPECT_EQ(effects(), clicks + 1);
    EXPECT_EQ(channel("effectSource").lastOneShot, clip("bellSound"));
    EXPECT_EQ(loop1(), nullptr);
    EXPECT_FALSE(pump.get<Viberator>().enabled());
    EXPECT_EQ(pump.transform().localEulerAngles(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(pump.get<engine::Canvas>().sortingOrder, -1);
    EXPECT_FALSE(m->truck->get<engine::Animation>().enabled());
    EXPECT_TRUE(m->fuelMachine1->activeInHierarchy());
    EXPECT_FALSE(fuelling());
    EXPECT_FALSE(m->openTenki->activeInHierarchy());
    EXPECT_TRUE(m->closeTenki->activeInHierarchy());
    // The pump is back but can never be pressed again.
    EXPECT_FALSE(pressable());
    tap(*m->fuelMachine1);
    EXPECT_EQ(effects(), clicks + 1);
    EXPECT_FALSE(fuelling());
}

TEST_F(FuelRefillingTest, TheTruckWaitsTwoSecondsThenDrivesOutInThreeWithEverythingOnIt) {
    enter("4RefilingScene");
    waitAndTap();
    while (!m->closeTenki->activeInHierarchy())
        frames(1);
    const engine::Vec3 from = m->truck->transform().position();
    const engine::Vec3 cap = m->closeTenki->transform().position();
    seconds(1.9f);
    EXPECT_EQ(m->truck->transform().position(), from);
    EXPECT_EQ(loop1(), nullptr);
    EXPECT_FALSE(m->smokePs->activeInHierarchy());

    seconds(0.2f);
    EXPECT_EQ(loop1(), clip("gasTruckEngineSound"));
    EXPECT_TRUE(m->truck->get<ViberateObj>().enabled());
    EXPECT_TRUE(m->smokePs->activeInHierarchy());
    EXPECT_TRUE(m->truck->child(8).get<SpriteChanger>().enabled());  // the mixer's drum
    for (const auto& tyre : m->truckTyres)
        EXPECT_TRUE(tyre->get<TyresRotater>().enabled()) << tyre->path();
    EXPECT_GT(m->truck->transform().position().x, from.x);

    // The cap and the smoke go along with the truck; the scene stays until it has arrived.
    seconds(2.7f);
    EXPECT_EQ(e().activeSceneName(), "4RefilingScene");
    const float moved = m->truck->transform().position().x - from.x;
    EXPECT_NEAR(m->closeTenki->transform().position().x - cap.x, moved, 0.05f);
    EXPECT_EQ(MainManager::selectedSceneName, "4RefilingScene");
    // It stops exactly on the marker, and the scene changes right after.
    const engine::Vec3 exit = m->truckNewPos->transform().position();
    for (int f = 0; f < 30 && m->truck->transform().position() != exit; ++f)
        frames(1);
    EXPECT_EQ(m->truck->transform().position(), exit);
    EXPECT_EQ(e().activeSceneName(), "4RefilingScene");
    frames(1);
    EXPECT_EQ(e().activeSceneName(), "1LoadingScene");
    EXPECT_EQ(MainManager::selectedSceneName, "6CementMixerScene");
}

TEST_F(FuelRefillingTest, EveryTruckGetsItsOwnFlipBookAndGoesToItsWorkScene) {
    struct Case {
        const char* scene;
        const char* next;
        int flipChild;  // -1: the truck has nothing that flips
    };
    const Case cases[] = {
        {"4RefilingScene", "6CementMixerScene", 8},
        {"4.1RefilingScenTimberLoader", "7TimberLoaderScene", -1},
        {"4.2RefilingScenDropSide", "7TimberLoaderScene", -1},
        {"4.3RefilingScenHydrolicBelt", "8HydrolicHammerScene", 10},
        {"4.4RefilingScenRoadRoller", "9RoadRollerScene", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        enter(c.scene);
        auto& truck = *m->truck;
        // Every wheel that can spin is in the list, and everything that leaves with the truck
        // hangs below it; the needle does not shake with the pump.
        EXPECT_EQ(m->truckTyres.size(), truck.findInChildren<TyresRotater>(true).size());
        for (const auto& o : {m->openTenki, m->closeTenki, m->smokePs})
            EXPECT_TRUE(o->isChildOf(truck)) << o->path();
        EXPECT_FALSE(m->needle->isChildOf(*m->fuelMachineMain));
        waitAndTap();
        seconds(8.1f);
        int flipping = 0;
        for (SpriteChanger* s : truck.findInChildren<SpriteChanger>(true))
            flipping += s->enabled();
        EXPECT_EQ(flipping, c.flipChild < 0 ? 0 : 1);
        if (c.flipChild >= 0) {
            EXPECT_TRUE(truck.child(c.flipChild).get<SpriteChanger>().enabled());
        }
        ASSERT_TRUE(waitForScene("1LoadingScene", 3.1f));
        EXPECT_EQ(MainManager::selectedSceneName, c.next);
    }
}

TEST_F(FuelRefillingTest, OutsideTheRefuellingScenesTheStoredSceneStays) {
    start("2SelectionScene");
    MainManager::selectedSceneName = "3.1AssemblingTimberLoaderScene";
    auto& stray = e().createObject("Stray");
    stray.add<FuelRefillingManager>().ShowNextButton();
    ASSERT_TRUE(waitForScene("1LoadingScene", 0.1f));
    EXPECT_EQ(MainManager::selectedSceneName, "3.1AssemblingTimberLoaderScene");
}

}  // namespace
}  // namespace game
