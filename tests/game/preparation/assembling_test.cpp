// The assembling stage on the content the game ships, headless on the fixed 60 fps clock: what
// each of the five scenes must hold so that a child can always finish the truck, the drag with
// the scripted pointer, the whole build and drive-off of every truck, and the hint's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/scenario_host.h"
#include "engine/animation/animation.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draggable.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/indicator_manager.h"
#include "game/preparation/assembling_manager.h"
#include "game/preparation/parts_placer_controller.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::Color;
using engine::SceneObject;
using nlohmann::json;

// The tests compare against the controller's own constants, so a retuned colour does not need a
// second edit here.
const Color kRest = PartsPlacerController::kShadowRest;
const Color kLit = PartsPlacerController::kShadowLit;
const Color kPlaced = PartsPlacerController::kPlaced;

// Scene objects are looked up afresh at each call, because every open() replaces the scene and a
// reference kept from the previous one would dangle. The ASSERT in open() leaves only that helper:
// the calling test runs on after a failed open.
struct AssemblingTest : testing::GameFixture {
    /// Opens an assembling scene from the menu, as the loading screen does, so the sound
    /// manager and the ad service are there.
    void open(std::string_view scene) {
        start();
        LoadingManager::openScene(e(), scene);
        // openScene only asks for the change; the name can be checked once a frame has run.
        frames(1);
        ASSERT_EQ(e().activeSceneName(), scene);
    }
    AssemblingManager& manager() { return e().findWithTag("Manager")->get<AssemblingManager>(); }
    engine::ScriptedInput& pointer() { return *host->input().scripted(); }
    engine::Vec2 at(SceneObject& o) { return app::screenPointOf(e(), o); }
    static engine::SpriteRenderer& shadowOf(SceneObject& part) {
        return *part.get<PartsPlacerController>().respectiveShadow;
    }
    // The spot the hint points at doubles as the drop target. The first test checks that it is the
    // shadow itself or lies below it, so a part held there is over its own shadow.
    static SceneObject& markOf(SceneObject& part) { return *part.get<IndicatorManager>().finalPos; }
    /// Holds the part over `target` until it is placed (at most 2 s); the frames it took, or
    /// -1 when it was not placed. The pointer is still down afterwards.
    int holdOver(SceneObject& part, SceneObject& target) {
        // Placing destroys the part while this loop is still running. The Ref turns null once the
        // object is gone, where the plain reference would dangle; markedForDestroy() already
        // catches it in the frame of the placement.
        engine::Ref<SceneObject> ref = &part;
        pointer().press(at(part));
        // The press needs a frame of its own, so that the part is picked up where it lies before
        // the pointer moves away.
        frames(1);
        pointer().moveTo(at(target));
        // Counting starts at 1, so a part placed in the very first frame still returns a positive
        // number, and callers can test for success with "greater than 0".
        for (int f = 1; f <= 120; ++f) {
            frames(1);
            if (!ref.get() || ref->markedForDestroy()) return f;
        }
        return -1;
    }
    // A running total for the channel. Callers take it before an action and compare the
    // difference, so sounds played earlier do not matter.
    int effectStarts() { return channel("effectSource").playOperations; }
};

// ---- What the shipped scenes must hold ------------------------------------------------------

std::vector<std::string_view> assemblingScenes() {
    std::vector<std::string_view> out;
    // The list comes from the table that leads on to refuelling, so a scene added there is covered
    // by the content checks without touching this test.
    for (const auto& step : kAssemblingToRefuelling)
        out.push_back(step.from);
    return out;
}

TEST_F(AssemblingTest, EveryShippedSceneCanBeFinishedAndEachShadowTakesOnlyItsOwnPart) {
    for (std::string_view scene : assemblingScenes()) {
        SCOPED_TRACE(scene);
        open(scene);
        AssemblingManager& m = manager();
        SceneObject& grid = *m.grid;
        EXPECT_EQ(grid.name(), "Grid");
        // Anything less leaves the child stuck for good; anything more never completes.
        EXPECT_EQ(m.trucksPartCounter, static_cast<int>(grid.childCount()));
        EXPECT_EQ(m.counterIncrement, 0);
        ASSERT_NE(m.selectedTruck->parent(), nullptr);
        // The animation on the truck's parent must ship switched off: the build test expects it to
        // come on with the last part and not before.
        EXPECT_FALSE(m.selectedTruck->parent()->get<engine::Animation>().enabled());
        // A placement sets off one of these bursts, so the list must have something to choose
        // from.
        ASSERT_FALSE(m.hitParticles.empty());
        for (auto& burst : m.hitParticles)
            EXPECT_FALSE(burst->looping || burst->playOnAwake) << burst->object().path();
        // Extra pieces hang below the truck, so they move with it when it drives away.
        for (auto& piece : m.extraParts)
            EXPECT_TRUE(piece->object().isChildOf(*m.selectedTruck)) << piece->object().path();

        // insert() reports false for an object already in the set, which is how a shadow claimed
        // by a second part is found.
        std::set<const SceneObject*> shadows;
        for (SceneObject* part : grid.children()) {
            SCOPED_TRACE(part->name());
            EXPECT_EQ(part->tag(), "SelectAble");
            EXPECT_NE(part->find<engine::Draggable>(), nullptr);
            EXPECT_NE(part->find<engine::Canvas>(), nullptr);
            // This has to be an ASSERT: the checks below reach children 0, 1 and 2 by index.
            ASSERT_GE(part->childCount(), 3u);
            EXPECT_FALSE(part->child(0).activeSelf());
            // The hint starts switched off on each part, and its figure, child 0, is hidden; the
            // manager chooses which part gets it.
            EXPECT_FALSE(part->get<IndicatorManager>().enabled());

            auto& placer = part->get<PartsPlacerController>();
            SceneObject& shadow = placer.respectiveShadow->object();
            EXPECT_TRUE(shadows.insert(&shadow).second) << "two parts share " << shadow.path();
            // The shadow drives off with the truck and is what the hint points at.
            EXPECT_TRUE(shadow.isChildOf(*m.selectedTruck));
            EXPECT_TRUE(markOf(*part).isChildOf(shadow) || &markOf(*part) == &shadow);

            // The picture's name ties a part to its shadow: the figure in child 0 must show the
            // same sprite as the shadow, or the child would be led to a mismatched outline.
            const std::string& identity =
                engine::spriteName(part->child(0).get<engine::Image>().sprite);
            EXPECT_EQ(engine::spriteName(placer.respectiveShadow->sprite), identity);
            EXPECT_TRUE(engine::inLayerMask(shadow.layer(), placer.CurrentlySelectedLayer));
            EXPECT_EQ(placer.respectiveShadow->color, kRest);
            auto& box = shadow.get<engine::BoxCollider>();
            // The collider ships disabled and is enabled only while its own part is held. That is
            // what keeps a part from being placed on another part's shadow.
            EXPECT_FALSE(box.enabled());
            EXPECT_FALSE(box.isTrigger);

            // A flick released just inside the picture's edge still counts: the box is a
            // little larger than the picture, never much larger.
            const engine::Vec2 picture = placer.respectiveShadow->localSize();
            // Both sizes are in the shadow's local units. For a picture 2.0 wide, the box must be
            // wider than 2.1 and narrower than 2.6, and the same margins hold for the height.
            for (int axis = 0; axis < 2; ++axis) {
                const float b = axis == 0 ? box.size.x : box.size.y;
                const float p = axis == 0 ? picture.x : picture.y;
                EXPECT_GT(b, p + 0.1f) << "axis " << axis;
                EXPECT_LT(b, p + 0.6f) << "axis " << axis;
            }
            // The picture in hand is the shadow's size, so it lands on it exactly.
            const engine::Vec2 held = part->child(1).get<engine::RectTransform>().size();
            // Held sizes are in canvas units, 100 to one world unit. A picture 5 wide on a shadow
            // scaled by 0.5 covers 2.5 in the world, so the held image must be 250 wide, give or
            // take 2. The x scale serves both axes, so the shadow must be scaled evenly.
            const float scale = shadow.transform().lossyScale().x;
            EXPECT_NEAR(held.x / 100, picture.x * scale, 0.02f);
            EXPECT_NEAR(held.y / 100, picture.y * scale, 0.02f);
            for (int k = 0; k < 3; ++k)
                EXPECT_FALSE(part->child(k).get<engine::Image>().raycastTarget) << "child " << k;
        }
    }
}

// ---- The drag ---------------------------------------------------------------------------------

TEST_F(AssemblingTest, AHeldPartLightsItsShadowAndALetGoPutsEverythingBack) {
    open(scenes::kAssemblingCementMixer);
    SceneObject& cab = find("/Canvas/Grid/Cab");
    engine::SpriteRenderer& shadow = shadowOf(cab);
    auto& box = shadow.object().get<engine::BoxCollider>();
    // Position and slot are noted before the press, because picking the part up moves it out of
    // the grid and under the canvas.
    const engine::Vec3 rest = cab.transform().position();
    const int slot = cab.siblingIndex();

    pointer().press(at(cab));
    frames(1);
    EXPECT_EQ(manager().SelectedReference.get(), &cab);
    EXPECT_EQ(cab.parent(), manager().canvas.get());
    EXPECT_TRUE(cab.get<PartsPlacerController>().StartWorking);
    EXPECT_EQ(shadow.color, kLit);
    EXPECT_TRUE(box.enabled());
    // The part swaps looks by alpha alone: its own image and child 2 fade out while child 1, the
    // picture in hand, appears. Its objects stay active throughout.
    EXPECT_EQ(cab.get<engine::Image>().color, (Color{1, 1, 1, 0}));
    EXPECT_EQ(cab.child(1).get<engine::Image>().color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(cab.child(2).get<engine::Image>().color, (Color{1, 1, 1, 0}));
    EXPECT_EQ(cab.get<engine::Canvas>().sortingOrder, 101);
    // Over the drum's shadow: the drum's collider is off, so nothing happens.
    pointer().moveTo(at(markOf(find("/Canvas/Grid/Drum"))));
    // A full second over the wrong shadow, so a placement that merely came late would still be
    // caught.
    frames(60);
    EXPECT_EQ(manager().counterIncrement, 0);

    pointer().release();
    frames(1);
    EXPECT_EQ(cab.parent(), manager().grid.get());
    // The slot matters as well as the position: a part put back at the end of the grid would
    // change the order of the tray, and the hint picks its part by index.
    EXPECT_EQ(cab.siblingIndex(), slot);
    EXPECT_EQ(cab.transform().position(), rest);
    EXPECT_FALSE(cab.get<PartsPlacerController>().StartWorking);
    EXPECT_EQ(shadow.color, kRest);
    EXPECT_FALSE(box.enabled());
    EXPECT_EQ(cab.get<engine::Image>().color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(cab.child(1).get<engine::Image>().color, (Color{1, 1, 1, 0}));
    EXPECT_EQ(cab.child(2).get<engine::Image>().color, (Color{1, 1, 1, 1}));
    EXPECT_FALSE(cab.child(0).activeSelf());
    EXPECT_EQ(cab.get<engine::Canvas>().sortingOrder, 20);
}

// The part in hand stays under the finger at the point of it that was pressed, on every frame,
// with no lag behind a quick finger.
TEST_F(AssemblingTest, AHeldPartStaysUnderTheFingerAtThePointPressed) {
    open(scenes::kAssemblingCementMixer);
    SceneObject& cab = find("/Canvas/Grid/Cab");
    const engine::Vec2 grip{40, -30};  // screen pixels off the part's centre
    const engine::Vec2 pressed = at(cab) + grip;
    pointer().press(pressed);
    frames(1);
    ASSERT_EQ(manager().SelectedReference.get(), &cab);
    const engine::Vec2 path[] = {{0, -5}, {-60, -140}, {-300, -120}, {-20, -300}, {250, 40}};
    engine::Vec2 finger = pressed;
    for (const engine::Vec2 step : path) {
        finger = finger + step;
        pointer().moveTo(finger);
        frames(1);
        const engine::Vec2 under = at(cab) + grip;
        EXPECT_NEAR(under.x, finger.x, 0.5f) << finger.x << ", " << finger.y;
        EXPECT_NEAR(under.y, finger.y, 0.5f) << finger.x << ", " << finger.y;
    }
    pointer().release();
    frames(1);
}

TEST_F(AssemblingTest, APartIsPlacedWhileHeldAndTheLaterReleaseDoesNothing) {
    open(scenes::kAssemblingCementMixer);
    SceneObject& drum = find("/Canvas/Grid/Drum");
    engine::SpriteRenderer& shadow = shadowOf(drum);
    const int cheers = effectStarts();
    // The pointer is still down after this, which the second half of the test depends on.
    ASSERT_GT(holdOver(drum, markOf(drum)), 0);
    EXPECT_EQ(manager().counterIncrement, 1);
    EXPECT_EQ(shadow.color, kPlaced);
    EXPECT_FALSE(shadow.object().get<engine::BoxCollider>().enabled());
    // The selection is cleared at the moment of placement, so the release that follows has no part
    // to send back to the tray.
    EXPECT_EQ(manager().SelectedReference.get(), nullptr);
    EXPECT_EQ(effectStarts(), cheers + 1);
    // One of the bursts went off where the piece is.
    int playing = 0;
    for (auto& burst : manager().hitParticles)
        if (burst->isPlaying()) {
            ++playing;
            EXPECT_EQ(burst->object().transform().position(),
                      shadow.object().transform().position());
        }
    EXPECT_EQ(playing, 1);

    frames(1);
    // The part is looked for under the canvas, not the grid, because it was moved there when it
    // was picked up.
    EXPECT_EQ(e().find("/Canvas/Drum"), nullptr);
    // The first part left in the tray stands in for the rest: the late release must not move it or
    // change its drawing order.
    SceneObject* first = &manager().grid->child(0);
    const engine::Vec3 firstAt = first->transform().position();
    pointer().release();
    frames(2);
    EXPECT_EQ(manager().grid->childCount(), 5u);
    EXPECT_EQ(first->transform().position(), firstAt);
    EXPECT_EQ(first->get<engine::Canvas>().sortingOrder, 20);
    EXPECT_EQ(shadow.color, kPlaced);
}

// A child cannot tell two wheels apart: a part fits any free shadow of its picture. Each part is
// dropped straight onto the free shadow of its picture that belongs to the last look-alike in the
// tray (its own when it has none); the look-alike takes over the shadow left free, with its hint
// mark, and the truck still completes and drives off once.
TEST_F(AssemblingTest, LookAlikePartsFitAnyFreeShadowOfTheirPicture) {
    for (std::string_view scene : assemblingScenes()) {
        SCOPED_TRACE(scene);
        open(scene);
        AssemblingManager& m = manager();
        auto identity = [](SceneObject& part) {
            return engine::spriteName(part.child(0).get<engine::Image>().sprite);
        };
        int swaps = 0;
        const int n = m.trucksPartCounter;
        for (int placed = 1; placed <= n; ++placed) {
            SceneObject& part = m.grid->child(0);
            SCOPED_TRACE(part.name());
            SceneObject* twin = nullptr;
            for (SceneObject* other : m.grid->children())
                if (other != &part && identity(*other) == identity(part)) twin = other;
            engine::SpriteRenderer& own = shadowOf(part);
            engine::SpriteRenderer& target = twin ? shadowOf(*twin) : own;
            SceneObject& targetMark = twin ? markOf(*twin) : markOf(part);
            SceneObject& ownMark = markOf(part);

            // Picked up, the part lights its own shadow and those of its look-alikes only.
            pointer().press(at(part));
            frames(1);
            for (SceneObject* other : m.grid->children()) {
                const bool alike = identity(*other) == identity(part);
                EXPECT_EQ(shadowOf(*other).object().get<engine::BoxCollider>().enabled(), alike)
                    << other->name();
                EXPECT_EQ(shadowOf(*other).color, alike ? kLit : kRest) << other->name();
            }
            pointer().release();
            frames(1);

            ASSERT_GT(holdOver(part, targetMark), 0);
            EXPECT_EQ(m.counterIncrement, placed);
            EXPECT_EQ(target.color, kPlaced);
            if (twin) {
                ++swaps;
                EXPECT_EQ(&shadowOf(*twin), &own) << "the look-alike takes the shadow left free";
                EXPECT_EQ(&markOf(*twin), &ownMark) << "and its hint points there";
                EXPECT_EQ(own.color, kRest);
                EXPECT_FALSE(own.object().get<engine::BoxCollider>().enabled());
            }
            pointer().release();
            frames(1);
        }
        // Every truck but the road roller (one wheel, one drum) has wheels that look the same.
        EXPECT_EQ(swaps > 0, scene != scenes::kAssemblingRoadRoller);
        EXPECT_TRUE(m.selectedTruck->parent()->get<engine::Animation>().enabled());
        seconds(11.1f);
        EXPECT_EQ(e().activeSceneName(), scenes::kLoading);
        EXPECT_EQ(logCount("missing reference"), 0);
    }
}

// ---- Every truck, start to refuelling ---------------------------------------------------------

TEST_F(AssemblingTest, EveryTruckIsBuiltDrivesOffOnceAndGoesOnToItsRefuellingScene) {
    for (const auto& step : kAssemblingToRefuelling) {
        SCOPED_TRACE(step.from);
        open(step.from);
        AssemblingManager& m = manager();
        engine::Animation& idle = m.selectedTruck->parent()->get<engine::Animation>();
        // The count is copied before building starts and gives the number of the placement that
        // must finish the truck.
        const int n = m.trucksPartCounter;
        for (int placed = 1; placed <= n; ++placed) {
            // A placed part has left the grid, so the next one is again child 0 and the loop never
            // needs another index.
            SceneObject& part = m.grid->child(0);
            SCOPED_TRACE(part.name());
            engine::SpriteRenderer& shadow = shadowOf(part);
            ASSERT_GT(holdOver(part, markOf(part)), 0);
            EXPECT_EQ(m.counterIncrement, placed);
            EXPECT_EQ(shadow.color, kPlaced);
            // With six parts this expects false for placements 1 to 5 and true for the sixth.
            EXPECT_EQ(idle.enabled(), placed == n);
            // holdOver() leaves the pointer down, so it must be let go, and a frame run, before
            // the next part can be pressed.
            pointer().release();
            frames(1);
        }
        for (auto& piece : m.extraParts)
            EXPECT_EQ(piece->color, kPlaced) << piece->object().path();
        EXPECT_EQ(m.indicatorObject.get(), nullptr);

        // The timeline counts from the placement, two frames ago (placement, release).
        const engine::Vec3 start = m.selectedTruck->transform().position();
        // This runs 28 frames. The engine must still be silent after them and start in the very
        // next one, which pins the half-second step to a single frame.
        seconds(0.5f - 2.0f / 60);
        EXPECT_NE(channel("effectSource").lastStarted, clip("engineStartSound"));
        frames(1);
        EXPECT_EQ(channel("effectSource").lastStarted, clip("engineStartSound"));
        seconds(1);
        EXPECT_EQ(channel("loopSource1").clip, clip("gasTruckEngineSound"));
        EXPECT_TRUE(channel("loopSource1").looping);
        // The steps add up: 0.5 s, 1 s and 4.5 s make 6 s. Stopping one frame short shows that the
        // truck is still idling and has not moved along x.
        seconds(4.5f - 1.0f / 60);
        EXPECT_TRUE(idle.enabled());
        EXPECT_NEAR(m.selectedTruck->transform().position().x, start.x, 1e-4f);
        frames(1);  // 6 s
        EXPECT_FALSE(idle.enabled());
        // The drive takes the five seconds from 6 s to 11 s. One frame before its end the scene
        // has not changed and the truck is all but on its marker.
        seconds(5 - 1.0f / 60);
        EXPECT_EQ(e().activeSceneName(), step.from);
        const engine::Vec3 finish = m.truckFinalPos->transform().position();
        EXPECT_NEAR(m.selectedTruck->transform().position().x, finish.x, 0.05f);
        // Taken just before the scene changes, to show that leaving does not start the engine loop
        // again.
        const int engineStarts = channel("loopSource1").playOperations;
        frames(2);  // 11 s, and the loading screen opens
        EXPECT_EQ(e().activeSceneName(), scenes::kLoading);
        EXPECT_EQ(MainManager::selectedSceneName, step.to);
        EXPECT_EQ(channel("loopSource1").playOperations, engineStarts);
        EXPECT_EQ(logCount("missing reference"), 0);
    }
}

TEST_F(AssemblingTest, AnUnknownSceneLeavesTheStoredTargetAndStillOpensTheLoadingScreen) {
    start();
    auto& loader = host->content().loader();
    const std::string file = std::string(TRUCKYARD_ASSET_DIR) + "/scenes/" +
                             std::string(scenes::kAssemblingRoadRoller) + ".json";
    // The real scene file is registered under a name the refuelling table does not know. The path
    // is captured by value because the builder runs later, when the scene is loaded.
    e().scenes().add("AssemblingCopy", [&loader, file](engine::Engine& en) {
        loader.buildScene(en, std::filesystem::path(file));
    });
    // No refuelling scene has this name, so any write to the stored target would show.
    MainManager::selectedSceneName = "2SelectionScene";
    e().loadScene("AssemblingCopy");
    frames(1);
    ASSERT_EQ(e().activeSceneName(), "AssemblingCopy");
    // Called directly, which skips the 11 s of building and driving that normally lead here.
    manager().loadNextScene();
    frames(1);
    EXPECT_EQ(e().activeSceneName(), scenes::kLoading);
    EXPECT_EQ(MainManager::selectedSceneName, "2SelectionScene");
}

TEST_F(AssemblingTest, TheInterstitialFlagIsTakenAtTheStartAndTheAdvertAskedFor200msLater) {
    for (bool raised : {true, false}) {
        SCOPED_TRACE(raised);
        start();
        frames(60);  // the ad service initialises and loads
        MainManager::showAdNow = raised;
        // Only lines logged from here on are counted: if the last line has sequence 41, counting
        // begins at 42. An empty log begins at 0.
        const std::uint64_t since =
            e().log().lines().empty() ? 0 : e().log().lines().back().sequence + 1;
        LoadingManager::openScene(e(), scenes::kAssemblingDropSide);
        frames(1);
        // The flag is down after the scene's first frame in both rounds, so the advert that
        // follows can only depend on the value read at the start.
        EXPECT_FALSE(MainManager::showAdNow);
        frames(11);  // 0.2 s after the start, less a frame
        EXPECT_EQ(logCount("Show Int......", since), 0);
        frames(1);
        EXPECT_EQ(logCount("Show Int......", since), raised ? 1 : 0);
    }
}

// ---- The hint's choice ------------------------------------------------------------------------

TEST_F(AssemblingTest, TheHintGoesToPartCeilHalfOfTheTrayAndStaysWhenTheTrayIsEmpty) {
    // The expected index is half the number of parts, rounded up, but no higher than the last
    // part: 5 parts give 3, 4 give 2, and a single part gives 0 because index 1 does not exist.
    struct Row {
        int parts;
        int index;  // -1: no target
    } rows[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parts);
        start("1LoadingScene");
        json parts = json::array();
        // Each part carries only what the hint needs: a disabled IndicatorManager and a hidden
        // first child for it to show.
        for (int i = 0; i < row.parts; ++i)
            parts.push_back({{"name", "P" + std::to_string(i)},
                             {"components", json::array({{{"type", "IndicatorManager"},
                                                          {"enabled", false},
                                                          {"finalPos", "/Grid"}}})},
                             {"children", json::array({{{"name", "Figure"}, {"active", false}}})}});
        json objects = json::array({
            {{"name", "Grid"}, {"children", parts}},
            {{"name", "Truck"}},
            {{"name", "Manager"},
             {"components", json::array({{{"type", "AssemblingManager"},
                                          {"grid", "/Grid"},
                                          {"canvas", "/Grid"},
                                          {"selectedTruck", "/Truck"},
                                          {"truckFinalPos", "/Truck"}}})}},
        });
        auto& loader = host->content().loader();
        // The scene description is copied into the builder, since it is used when the scene loads
        // and not when it is registered.
        e().scenes().add("HintTest", [&loader, objects](engine::Engine& en) {
            loader.buildScene(en, json{{"objects", objects}}, "HintTest");
        });
        e().loadScene("HintTest");
        frames(1);
        auto& m = find("/Manager").get<AssemblingManager>();
        SceneObject* want = row.index < 0 ? nullptr : &find("/Grid").child(row.index);
        EXPECT_EQ(m.indicatorObject.get(), want);
        // Its hint shows in the fourth second.
        seconds(2.9f);
        if (want) {
            EXPECT_FALSE(want->child(0).activeSelf());
        }
        // With the frame run after loading, about 2.92 s have passed before this step and 3.12 s
        // after it, so the two checks sit on either side of the third second.
        seconds(0.2f);
        if (want) {
            EXPECT_TRUE(want->child(0).activeSelf());
        }
        // The counter gets past 3 only when there is a part to point at; with an empty tray it
        // must not.
        EXPECT_EQ(m.handAimCounter > 3, want != nullptr);
    }
}

}  // namespace
}  // namespace game
