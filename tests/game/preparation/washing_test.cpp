// The washing stage on the content the game ships, headless on the fixed 60 fps clock: what each
// of the five scenes must hold so that a child can always finish the wash, the sponge's track,
// the dirt's fade, and every truck washed with the scripted pointer and driven off on its clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "app/game_host.h"
#include "app/scenario_host.h"
#include "engine/animation/animation.h"
#include "engine/core/camera.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draggable.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/indicator_manager.h"
#include "game/preparation/bubbles_spray_controller.h"
#include "game/preparation/drag1.h"
#include "game/preparation/washing_manager.h"
#include "game/preparation/water_pipe_controller.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr std::array<std::string_view, 5> kWashingScenes = {
    scenes::kWashingCementMixer, scenes::kWashingTimberLoader, scenes::kWashingDropSide,
    scenes::kWashingHydraulicHammer, scenes::kWashingRoadRoller};

struct WashingTest : testing::GameFixture {
    /// Opens a washing scene from the menu, as the loading screen does, so the sound manager
    /// and the ad service are there.
    void open(std::string_view scene) {
        start();
        LoadingManager::openScene(e(), scene);
        frames(1);
        ASSERT_EQ(e().activeSceneName(), scene);
    }
    WashingManager& manager() { return e().findWithTag("Manager")->get<WashingManager>(); }
    engine::ScriptedInput& pointer() { return *host->input().scripted(); }
    engine::Vec2 at(SceneObject& o) { return app::screenPointOf(e(), o); }
    static float alpha(SceneObject& o) { return o.get<engine::SpriteRenderer>().color.a; }
    SceneObject& spot(std::size_t i) { return manager().bubblesParent->child(i); }

    /// With `tool` held, puts the pointer on `target` and runs frames until `count()` changes
    /// (at most 2 s); the frames it took, or -1.
    template <class Count>
    int holdOver(SceneObject& target, Count count) {
        const int before = count();
        pointer().moveTo(at(target));
        for (int f = 1; f <= 120; ++f) {
            frames(1);
            if (count() != before) return f;
        }
        return -1;
    }
    /// With the sponge held, moves the pointer to `marker` and runs frames until the sponge
    /// stands there (at most 8 s).
    bool slideTo(SceneObject& marker) {
        SceneObject& sponge = *manager().CuttingMachine2;
        pointer().moveTo(at(marker));
        for (int f = 0; f < 480; ++f) {
            frames(1);
            if (std::fabs(sponge.transform().position().x - marker.transform().position().x) <
                1e-4f)
                return true;
        }
        return false;
    }
};

// ---- What the shipped scenes must hold ------------------------------------------------------

TEST_F(WashingTest, EveryShippedSceneCanBeFinished) {
    for (std::string_view scene : kWashingScenes) {
        SCOPED_TRACE(scene);
        open(scene);
        WashingManager& m = manager();
        SceneObject& spray = *m.bubblesSpray;
        SceneObject& pipe = *m.shower;
        SceneObject& sponge = *m.CuttingMachine2;

        // The tools as the pick-up tells them apart, with the children it reaches by index.
        EXPECT_EQ(spray.name(), WashingManager::kSprayName);
        EXPECT_EQ(pipe.name(), WashingManager::kPipeName);
        for (SceneObject* tool : {&spray, &pipe}) {
            EXPECT_EQ(tool->tag(), "SelectAble");
            EXPECT_NE(tool->find<engine::Canvas>(), nullptr);
            EXPECT_NE(tool->find<engine::Draggable>(), nullptr);
            EXPECT_FALSE(tool->get<IndicatorManager>().enabled());
            // The nozzle is at the tool's pivot, so it acts right under the finger.
            const Vec3 d = tool->child(WashingManager::kNozzleChild).transform().position() -
                           tool->transform().position();
            EXPECT_LT(d.x * d.x + d.y * d.y, 1e-6f) << tool->name();
        }
        EXPECT_FALSE(spray.child(WashingManager::kTriggerChild).get<engine::Animation>().enabled());
        EXPECT_FALSE(spray.child(WashingManager::kFoamChild).activeSelf());
        EXPECT_NE(spray.child(WashingManager::kFoamChild).find<engine::ParticleEffect>(), nullptr);
        EXPECT_FALSE(pipe.child(WashingManager::kJetChild).activeSelf());
        EXPECT_NE(pipe.child(WashingManager::kJetChild).find<engine::ParticleEffect>(), nullptr);
        EXPECT_FALSE(pipe.activeSelf());
        EXPECT_FALSE(sponge.activeSelf());
        EXPECT_FALSE(sponge.get<engine::BoxCollider>().enabled());
        EXPECT_FALSE(sponge.get<engine::Animation>().enabled());
        EXPECT_NE(sponge.find<Drag1>(), nullptr);
        EXPECT_FALSE(m.selectedTruck->parent()->get<engine::Animation>().enabled());
        EXPECT_FLOAT_EQ(alpha(*m.dirtImage), 1);

        // N is the number of spots, and each one lies on the sponge's track between the markers
        // and on the layer both nozzles look at.
        ASSERT_GT(m.bubblesCounter, 0);
        EXPECT_EQ(static_cast<std::size_t>(m.bubblesCounter), m.bubblesParent->childCount());
        const float low =
            std::min(m.mini1->transform().position().x, m.max1->transform().position().x);
        const float high =
            std::max(m.mini1->transform().position().x, m.max1->transform().position().x);
        const auto& sprayLayers = spray.get<BubblesSprayController>().CurrentlySelectedLayer;
        const auto& pipeLayers = pipe.get<WaterPipeController>().CurrentlySelectedLayer;
        const Vec3 track = sponge.transform().position();
        const float spongeHalfHeight =
            sponge.get<engine::BoxCollider>().size.y * sponge.transform().lossyScale().y / 2;
        for (std::size_t i = 0; i < m.bubblesParent->childCount(); ++i) {
            SceneObject& s = spot(i);
            SCOPED_TRACE(s.name());
            const Vec3 p = s.transform().position();
            EXPECT_GE(p.x, low);
            EXPECT_LE(p.x, high);
            const auto& box = s.get<engine::BoxCollider>();
            EXPECT_TRUE(box.enabled());
            EXPECT_FALSE(box.isTrigger);
            EXPECT_LT(std::fabs(p.y - track.y),
                      spongeHalfHeight + box.size.y * s.transform().lossyScale().y / 2);
            EXPECT_TRUE(engine::inLayerMask(s.layer(), sprayLayers));
            EXPECT_TRUE(engine::inLayerMask(s.layer(), pipeLayers));
            EXPECT_FLOAT_EQ(alpha(s), 0);
        }
        // The sponge waits at the start of its track, clear of every spot.
        EXPECT_NEAR(track.x, m.mini1->transform().position().x, 1e-4f);
        EXPECT_EQ(logCount("missing reference"), 0);
    }
}

// ---- The sponge's track and the dirt's fade -------------------------------------------------

TEST(WashingRules, TheSpongeSlidesAlongItsTrackAtABoundedSpeedOfScaledTime) {
    struct Case {
        const char* what;
        Vec3 from, wanted;
        float markerA, markerB, seconds;
        Vec3 expected;
    };
    const Case cases[] = {
        {"a frame at 60 fps moves 0.04", {0, 1, -1}, {5, 3, 0}, -4, 4, 1.0f / 60, {0.04f, 1, -1}},
        {"a frame at 120 fps moves half as far",
         {0, 1, -1},
         {5, 1, 0},
         -4,
         4,
         1.0f / 120,
         {0.02f, 1, -1}},
        {"a paused frame does not move", {0, 1, -1}, {5, 1, 0}, -4, 4, 0, {0, 1, -1}},
        {"a near goal is reached exactly",
         {0, 1, -1},
         {0.01f, 7, 0},
         -4,
         4,
         1.0f / 60,
         {0.01f, 1, -1}},
        {"held at the upper marker", {3.99f, 1, -1}, {9, 1, 0}, -4, 4, 1, {4, 1, -1}},
        {"held at the lower marker", {-3.99f, 1, -1}, {-9, 1, 0}, -4, 4, 1, {-4, 1, -1}},
        {"markers the other way round", {3.99f, 1, -1}, {9, 1, 0}, 4, -4, 1, {4, 1, -1}},
        {"markers the other way round, lower end",
         {-3.99f, 1, -1},
         {-9, 1, 0},
         4,
         -4,
         1,
         {-4, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 got = Drag1::slide(c.from, c.wanted, c.markerA, c.markerB, c.seconds);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
    }
}

TEST(WashingRules, TheDirtFadesInProportionInFloatingPoint) {
    struct Case {
        int rinsed, spots;
        float alpha;
    };
    for (const Case& c : {Case{0, 4, 1}, Case{1, 4, 0.75f}, Case{2, 4, 0.5f}, Case{3, 4, 0.25f},
                          Case{4, 4, 0}, Case{1, 3, 2.0f / 3}, Case{2, 5, 0.6f}})
        EXPECT_FLOAT_EQ(WaterPipeController::dirtAlpha(c.rinsed, c.spots), c.alpha)
            << c.rinsed << "/" << c.spots;
}

// ---- Playing the wash -----------------------------------------------------------------------

// The foam cloud the child sees foams what it covers: the spray held with its nozzle off a spot
// and the middle of its cloud on it foams that spot on the next frame, and counts it once.
TEST_F(WashingTest, TheSprayFoamsWhatItsDrawnCloudCovers) {
    for (std::string_view scene : kWashingScenes) {
        SCOPED_TRACE(scene);
        open(scene);
        WashingManager& m = manager();
        SceneObject& spray = *m.bubblesSpray;
        pointer().press(at(spray));
        frames(1);
        ASSERT_EQ(m.SelectedReference.get(), &spray);
        SceneObject& cloud = spray.child(WashingManager::kFoamChild);
        ASSERT_TRUE(cloud.activeInHierarchy());

        // The cloud's rectangle is where its bubbles fly: to the left of the nozzle, and below.
        const engine::UiRect r = engine::uiRectOf(cloud);
        const engine::UiRect middle{r.min + engine::Vec2{r.size.x / 2, r.size.y / 2}, {}};
        const Vec3 cloudMiddle = engine::worldCornersOf(cloud, middle)[0];
        const Vec3 nozzle = spray.child(WashingManager::kNozzleChild).transform().position();
        ASSERT_LT(cloudMiddle.x, nozzle.x - 0.5f);
        ASSERT_LT(cloudMiddle.y, nozzle.y);

        // Hold the spray still where the cloud's middle is on spot 0.
        SceneObject& target = spot(0);
        const Vec3 offset = cloudMiddle - spray.transform().position();
        Vec3 holdAt = target.transform().position() - offset;
        holdAt.z = spray.transform().position().z;
        spray.transform().setPosition(holdAt);
        const Vec3 screen = engine::Camera::main(e())->worldToScreenPoint(holdAt);
        pointer().moveTo({screen.x, screen.y});
        const Vec3 nozzleNow = spray.child(WashingManager::kNozzleChild).transform().position();
        const auto& box = target.get<engine::BoxCollider>();
        const Vec3 half = box.size * (0.5f * target.transform().lossyScale().x);
        const Vec3 d = nozzleNow - target.transform().position();
        ASSERT_TRUE(std::fabs(d.x) > half.x || std::fabs(d.y) > half.y)
            << "the nozzle itself must be off the spot";

        frames(1);
        EXPECT_EQ(alpha(target), 1);
        EXPECT_FALSE(box.enabled());
        auto foamed = [&] {
            int k = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(m.bubblesCounter); ++i)
                k += alpha(spot(i)) == 1;
            return k;
        };
        const int counted = foamed();
        frames(30);  // held still: the spots under the cloud are done, the spray goes on
        EXPECT_EQ(foamed(), counted);
        EXPECT_LT(counted, m.bubblesCounter);
        EXPECT_TRUE(spray.activeSelf());
        pointer().release();
        frames(1);
    }
}

TEST_F(WashingTest, TheSpongeStandsStillWhileTheGameIsPausedAndKeepsToItsLine) {
    open(scenes::kWashingCementMixer);
    WashingManager& m = manager();
    SceneObject& sponge = *m.CuttingMachine2;
    sponge.setActive(true);
    sponge.get<engine::BoxCollider>().setEnabled(true);
    frames(1);
    const Vec3 start = sponge.transform().position();
    pointer().press(at(sponge));
    frames(1);
    pointer().moveTo(at(*m.max1));
    frames(1);
    e().clock().setTimeScale(0);
    const Vec3 paused = sponge.transform().position();
    frames(30);
    EXPECT_EQ(sponge.transform().position().x, paused.x);
    e().clock().setTimeScale(1);
    frames(30);
    const Vec3 now = sponge.transform().position();
    EXPECT_NEAR(now.x - paused.x, 30 * Drag1::kMaxSpeed / 60, 1e-3f);
    EXPECT_EQ(now.y, start.y);
    // Pulled up and to the left of its start, it stays on its line and within its track.
    pointer().moveTo(at(*m.mini1) + engine::Vec2{-400, 300});
    seconds(5);
    EXPECT_NEAR(sponge.transform().position().x, m.mini1->transform().position().x, 1e-4f);
    EXPECT_EQ(sponge.transform().position().y, start.y);
    pointer().release();
}

TEST_F(WashingTest, EveryTruckIsWashedAndDrivesOffToTheCarouselOnItsClock) {
    for (std::string_view scene : kWashingScenes) {
        SCOPED_TRACE(scene);
        open(scene);
        MainManager::showAdNow = false;
        WashingManager& m = manager();
        const int n = m.bubblesCounter;
        const std::size_t count = static_cast<std::size_t>(n);
        engine::Animation& idle = m.selectedTruck->parent()->get<engine::Animation>();

        // The spray, from the right-hand spot leftwards: each spot once, the Nth ends the turn.
        auto sprayed = [&] {
            int k = 0;
            for (std::size_t i = 0; i < count; ++i)
                k += alpha(spot(i)) == 1;
            return k;
        };
        pointer().press(at(*m.bubblesSpray));
        frames(1);
        ASSERT_EQ(m.SelectedReference.get(), &*m.bubblesSpray);
        for (std::size_t i = count; i-- > 0;) {
            ASSERT_GT(holdOver(spot(i), sprayed), 0) << spot(i).name();
            EXPECT_EQ(m.bubblesSpray->activeSelf(), i != 0);
        }
        pointer().release();
        frames(1);
        EXPECT_EQ(m.SelectedReference.get(), nullptr);
        EXPECT_EQ(m.indicatorObject.get(), &*m.CuttingMachine2);
        EXPECT_EQ(channel("loopSource1").clip, clip("washingMachineSound"));
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_TRUE(spot(i).get<engine::BoxCollider>().isTrigger);

        // The sponge: there and back, 2N contacts, every spot at 0.3, parked at the start.
        SceneObject& sponge = *m.CuttingMachine2;
        pointer().press(at(sponge));
        frames(1);
        ASSERT_TRUE(slideTo(*m.max1));
        EXPECT_EQ(sponge.get<IndicatorManager>().finalPos.get(), &*m.mini1);
        ASSERT_TRUE(slideTo(*m.mini1));
        pointer().release();
        frames(1);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_FLOAT_EQ(alpha(spot(i)), Drag1::kSecondScrub) << spot(i).name();
        EXPECT_FALSE(sponge.get<Drag1>().enabled());
        EXPECT_EQ(sponge.find<engine::Animation>(), nullptr);
        EXPECT_EQ(channel("loopSource1").clip, engine::AudioClip{});
        EXPECT_TRUE(m.shower->activeSelf());
        EXPECT_EQ(m.indicatorObject.get(), &*m.shower);

        // The pipe: the dirt at 1 - k/N after each spot; the Nth cheers and starts the wait.
        auto rinsed = [&] {
            int k = 0;
            for (std::size_t i = 0; i < count; ++i)
                k += spot(i).activeSelf() && alpha(spot(i)) == 0;
            return k;
        };
        pointer().press(at(*m.shower));
        frames(1);
        for (std::size_t i = count; i-- > 1;) {
            ASSERT_GT(holdOver(spot(i), rinsed), 0) << spot(i).name();
            const int k = n - static_cast<int>(i);
            EXPECT_FLOAT_EQ(alpha(*m.dirtImage), 1 - static_cast<float>(k) / n);
        }
        const int cheers = channel("effectSource").playOperations;
        SceneObject& last = spot(0);
        ASSERT_GT(holdOver(last, [&] { return last.activeSelf() ? 0 : 1; }), 0);
        EXPECT_FLOAT_EQ(alpha(*m.dirtImage), 0);
        EXPECT_EQ(channel("effectSource").playOperations, cheers + 1);
        EXPECT_FALSE(m.shower->activeSelf());
        EXPECT_TRUE(idle.enabled());
        pointer().release();

        // 6 s after the last rinse the truck drives off; 11 s after it the carousel is next.
        const Vec3 start = m.selectedTruck->transform().position();
        seconds(6 - 1.0f / 60);
        EXPECT_TRUE(idle.enabled());
        EXPECT_NE(channel("loopSource1").clip, clip("gasTruckEngineSound"));
        frames(1);
        EXPECT_FALSE(idle.enabled());
        EXPECT_EQ(channel("loopSource1").clip, clip("gasTruckEngineSound"));
        // On its first frame of five seconds' drive.
        const float toGo = m.truckFinalPos->transform().position().x - start.x;
        EXPECT_NEAR(m.selectedTruck->transform().position().x, start.x + toGo / 300, 1e-3f);
        seconds(5 - 1.0f / 60);
        EXPECT_EQ(e().activeSceneName(), scene);
        EXPECT_NEAR(m.selectedTruck->transform().position().x,
                    m.truckFinalPos->transform().position().x, 0.1f);
        EXPECT_FALSE(MainManager::showAdNow);
        frames(2);  // 11 s, and the loading screen opens
        EXPECT_EQ(e().activeSceneName(), scenes::kLoading);
        EXPECT_TRUE(MainManager::showAdNow);
        EXPECT_EQ(MainManager::selectedSceneName, scenes::kSelection);
        EXPECT_EQ(channel("loopSource1").clip, engine::AudioClip{});
        EXPECT_EQ(logCount("missing reference"), 0);
    }
}

}  // namespace
}  // namespace game
