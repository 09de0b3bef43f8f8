// The timber loader's scene as it ships: where the saw's blade starts a cut, and what the claw
// takes and what it leaves.

#include <gtest/gtest.h>

#include <string>

#include "app/game_host.h"
#include "app/scenario_host.h"
#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/work/timber_loader_manager.h"
#include "game/work/tree_cutting_machine_controller.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::BoxCollider;
using engine::SceneObject;

constexpr const char* kClawTrigger =
    "/TimberLoaderTruck/ArmPart2/ArmPart1/ClawHanger/ClawHead/ClawTrigger";

struct TimberLoaderTest : testing::GameFixture {
    TimberLoaderManager* manager = nullptr;

    /// The scene with its three trees cut, just after the fade switched to loading.
    void startLoading() {
        start("7TimberLoaderScene");
        manager = e().findObjectOfType<TimberLoaderManager>();
        ASSERT_NE(manager, nullptr);
        manager->disableFadingImage();
        // The loader stands clear of the red truck, as after a drive forward.
        manager->timeberLoaderTruck->transform().setPosition({0.5f, 0, 0});
        frames(2);
        ASSERT_EQ(find(kClawTrigger).childCount(), 0u);
    }

    /// A box collider of `kind` that the claw touches at once: put where the claw is.
    SceneObject& besideClaw(const std::string& name, bool trigger) {
        SceneObject& o = e().createObject(name);
        o.transform().setPosition(find(kClawTrigger).transform().position());
        auto& box = o.add<BoxCollider>();
        box.size = {0.6f, 0.6f, 1};
        box.isTrigger = trigger;
        return o;
    }
};

// The saw cuts where its guide is drawn: with the blade held anywhere along a tree's white cut
// line, from end to end, and a little above or below it (a child's sweep is not exact), the cut
// starts on the next frame, and it is that tree's cut.
TEST_F(TimberLoaderTest, TheBladeStartsACutAnywhereOnTheDrawnGuide) {
    for (int tree = 0; tree < 3; ++tree) {
        for (const float along : {-0.45f, 0.0f, 0.45f}) {       // of the line's drawn length
            for (const float across : {-0.15f, 0.0f, 0.15f}) {  // world units off its middle
                SCOPED_TRACE(::testing::Message()
                             << "tree " << tree << ", along " << along << ", across " << across);
                start("7TimberLoaderScene");
                manager = e().findObjectOfType<TimberLoaderManager>();
                ASSERT_NE(manager, nullptr);
                SceneObject& target = *manager->cuttedTrees[static_cast<std::size_t>(tree)];
                SceneObject& line = *manager->treeLines[static_cast<std::size_t>(tree)];
                const auto& guide = line.get<engine::SpriteRenderer>();
                const float length = guide.localSize().x * line.transform().lossyScale().x;
                const engine::Vec3 spot =
                    line.transform().position() + engine::Vec3{along * length, across, 0};

                SceneObject& machine = *manager->cuttingMachine;
                auto& pointer = *host->input().scripted();
                pointer.press(app::screenPointOf(e(), machine));
                frames(1);
                ASSERT_EQ(manager->SelectedReference.get(), &machine);
                // Held still with its blade point on the spot.
                const engine::Vec3 blade = machine.child(1).transform().position();
                engine::Vec3 at = spot - (blade - machine.transform().position());
                at.z = machine.transform().position().z;
                machine.transform().setPosition(at);
                const engine::Vec3 screen = engine::Camera::main(e())->worldToScreenPoint(at);
                pointer.moveTo({screen.x, screen.y});
                frames(1);
                EXPECT_FALSE(
                    manager->cuttingMachine->get<TreeCuttingMachineController>().StartWorking)
                    << "no cut started";
                EXPECT_FALSE(target.get<BoxCollider>().enabled()) << "the wrong tree was cut";
                pointer.release();
                frames(1);
            }
        }
    }
}

// The claw takes only the trees that were cut; a stray collider, solid or trigger, and the red
// truck without a tree in the claw, stay where they are and the controls stay.
TEST_F(TimberLoaderTest, ClawTakesOnlyCutTrees) {
    startLoading();
    SceneObject& claw = find(kClawTrigger);
    for (bool trigger : {false, true}) {
        SceneObject& stray = besideClaw(trigger ? "StrayTrigger" : "StraySolid", trigger);
        frames(3);
        EXPECT_EQ(claw.childCount(), 0u) << stray.name();
        EXPECT_NE(stray.parent(), &claw) << stray.name();
        EXPECT_TRUE(manager->buttonsCanvas->activeSelf()) << stray.name();
        e().destroy(stray);
        frames(1);
    }
    // The red truck's collider on and the claw in it, with nothing carried: no drop, no grab.
    SceneObject& truck = *manager->dropSideTruck;
    truck.get<BoxCollider>().setEnabled(true);
    truck.transform().setPosition(claw.transform().position());
    frames(3);
    EXPECT_EQ(claw.childCount(), 0u);
    EXPECT_NE(truck.parent(), &claw);
    EXPECT_TRUE(manager->buttonsCanvas->activeSelf());
    EXPECT_EQ(manager->cuttedTrees.size(), 3u);
}

// A cut tree that touches the claw is taken, and while it is carried no second tree is.
TEST_F(TimberLoaderTest, OneTreeAtATime) {
    startLoading();
    SceneObject& claw = find(kClawTrigger);
    SceneObject& first = *manager->cuttedTrees[0];
    SceneObject& second = *manager->cuttedTrees[1];
    first.transform().setPosition(claw.transform().position());
    frames(2);
    ASSERT_EQ(first.parent(), &claw);
    EXPECT_FALSE(manager->buttonsCanvas->activeSelf());
    EXPECT_TRUE(manager->dropSideTruck->get<BoxCollider>().enabled());
    second.transform().setPosition(claw.transform().position());
    seconds(4);
    EXPECT_EQ(claw.childCount(), 1u);
    EXPECT_NE(second.parent(), &claw);
    EXPECT_FALSE(second.get<BoxCollider>().enabled());
    EXPECT_TRUE(manager->buttonsCanvas->activeSelf());
}

}  // namespace
}  // namespace game
