// Dragging a UI element and dropping it on a world object: the element's scripts get the press,
// the held frames and the release; the world collider under the release point gets the drop.
#include <gtest/gtest.h>

#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_3d.h"
#include "engine/ui/draggable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing::UiProbe;
using testing::UiWorld;
using Lines = std::vector<std::string>;

// A tool as the scenes drag it: follows the pointer while held and goes home when let go,
// unless a spot took it.
class Tool : public Script {
public:
    Vec3 home{};
    bool placed = false;
    std::vector<std::string>* journal = nullptr;

    void onPointerDown(const PointerEvent&) override {
        home = object().transform().position();
        journal->push_back("tool.down");
    }
    void onPointerDrag(const PointerEvent& e) override {
        object().transform().setPosition({e.worldPosition.x, e.worldPosition.y, home.z});
    }
    void onPointerUp(const PointerEvent&) override {
        journal->push_back(placed ? "tool.up placed" : "tool.up");
        if (!placed) object().transform().setPosition(home);
    }
};

// A spot in the world that takes the tool.
class Spot : public Script {
public:
    std::vector<std::string>* journal = nullptr;
    void onDrop(SceneObject& dragged, const PointerEvent& e) override {
        journal->push_back("spot.drop " + dragged.name());
        if (Tool* t = dragged.find<Tool>()) t->placed = true;
        at = e.worldPosition;
    }
    void onPointerDown(const PointerEvent&) override { journal->push_back("spot.down"); }
    Vec3 at{};
};

struct UiDragTest : ::testing::Test, UiWorld {
    Physics3D& physics = e.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
    SceneObject& sponge = image("Sponge", {-300, 0}, {120, 120});
    Tool& tool = sponge.add<Tool>();
    SceneObject& wheelSpot = e.createObject("WheelSpot");
    Spot& spot = wheelSpot.add<Spot>();

    UiDragTest() {
        sponge.add<Draggable>();
        tool.journal = spot.journal = &journal;
        wheelSpot.transform().setPosition({3, 0, 0});
        wheelSpot.add<BoxCollider>().size = {1, 1, 1};
        e.runFrame();
    }
    /// Presses on the sponge, moves to `to` (canvas pixels) over a few frames, lets go.
    void dragTo(Vec2 to, bool forced = false) {
        pointer.press(screen({-300, 0}));
        e.runFrame();
        for (int i = 1; i <= 4; ++i) {
            pointer.moveTo(screen(Vec2{-300, 0} + (to - Vec2{-300, 0}) * (i / 4.0f)));
            e.runFrame();
        }
        EXPECT_EQ(ui.dragged(), &sponge);
        if (forced)
            pointer.loseFocus();
        else
            pointer.release();
        e.runFrame();
        EXPECT_EQ(ui.dragged(), nullptr);
    }
};

TEST_F(UiDragTest, AnElementDraggedOntoAWorldTargetIsDroppedThere) {
    dragTo({300, 10});
    EXPECT_EQ(take(), (Lines{"tool.down", "spot.drop Sponge", "tool.up placed"}))
        << "the spot hears before the tool lets go, and no press reaches the world";
    EXPECT_EQ(selectionName(), "Sponge");
    EXPECT_NEAR(spot.at.x, 3, 0.01f);
    EXPECT_NEAR(spot.at.y, 0.1f, 0.01f);
    EXPECT_NEAR(sponge.transform().position().x, 3, 0.01f) << "it stayed where it was dropped";
}

TEST_F(UiDragTest, ReleasedAwayFromATargetOrForcedNothingIsDropped) {
    const Vec3 home = sponge.transform().position();
    dragTo({0, 200});
    EXPECT_EQ(take(), (Lines{"tool.down", "tool.up"}));
    EXPECT_EQ(sponge.transform().position(), home) << "went home";
    dragTo({300, 0}, /*forced=*/true);
    EXPECT_EQ(take(), (Lines{"tool.down", "tool.up"})) << "a forced release drops nothing";
}

TEST_F(UiDragTest, TheElementsOwnColliderIsNeverItsDropTarget) {
    // An older way to make a UI part pickable: a collider of its own, which rides along and lies
    // nearer the camera than the spot when it is let go.
    SceneObject& hidden = e.createObject("Hidden", &sponge);
    hidden.transform().setLocalPosition({0, 0, -1});
    hidden.add<BoxCollider>().size = {2, 2, 1};
    hidden.add<Spot>().journal = &journal;
    e.runFrame();
    dragTo({300, 0});
    EXPECT_EQ(take(), (Lines{"tool.down", "spot.drop Sponge", "tool.up placed"}));
}

TEST_F(UiDragTest, ADisabledDraggableLeavesTheElementToTheUsualPressRules) {
    sponge.get<Draggable>().setEnabled(false);
    pointer.press(screen({-300, 0}));
    e.runFrame();
    EXPECT_EQ(ui.dragged(), nullptr);
    EXPECT_TRUE(ui.pressOnUi()) << "the picture still takes the press";
    pointer.release();
    e.runFrame();
    EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace engine
