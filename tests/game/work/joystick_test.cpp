// The joystick's arm turns on the shipped hammer truck's arm, headless on the fixed 60 fps clock:
// 10 degrees a second along the chosen path, stopping where the part got to, and the arrow looks.
#include "game/work/joystick.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/core/script.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::AnglePath;
using engine::SceneObject;
using engine::Vec3;
using nlohmann::json;

// Builds a small scene from the camera, the hammer truck and a pad with three children, then
// drives the joystick functions on it. The fixture keeps the truck's boom, the stick that is its
// child, and a script on the pad that owns the turns. The arm tests set a starting angle, start a
// turn, let simulated time run and read the local z angle back; the pad test reads scales instead.
struct Owner : engine::Script {};

struct JoystickTest : testing::GameFixture {
    SceneObject* boom = nullptr;
    SceneObject* stick = nullptr;
    Owner* owner = nullptr;

    void SetUp() override {
        start("1LoadingScene");
        auto& loader = host->content().loader();
        e().scenes().add("JoystickTest", [&loader](engine::Engine& en) {
            const json objects = json::array({
                {{"prefab", "services/main_camera"}},
                {{"prefab", "trucks/hydraulic_hammer_world"}, {"name", "Truck"}},
                {{"name", "Stick"},
                 {"children", json::array({{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}})}},
            });
            loader.buildScene(en, json{{"objects", objects}}, "JoystickTest");
        });
        e().loadScene("JoystickTest");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "JoystickTest");
        // Both parts are found by position, so the truck prefab must keep the boom as its second
        // child and the stick as the boom's first.
        boom = &find("/Truck").child(1);
        stick = &boom->child(0);
        owner = &find("/Stick").add<Owner>();
    }
    static float z(const SceneObject& o) { return o.transform().localEulerAngles().z; }
    static void setZ(SceneObject& o, float degrees) {
        o.transform().setLocalEulerAngles({0, 0, degrees});
    }
};

TEST_F(JoystickTest, ArmTurnsAtTenDegreesASecondAndStopsWhereLetGo) {
    setZ(*stick, 20);
    joystick::turnArm(*owner, *stick, 25, AnglePath::PlainDifference);
    seconds(0.3f);
    EXPECT_NEAR(z(*stick), 23, 0.2);
    // Another 0.3 s at 10 degrees a second would reach 26, so this shows the turn ending at 25 by
    // itself.
    seconds(0.3f);
    EXPECT_NEAR(z(*stick), 25, 1e-4) << "it ends on its target";

    joystick::turnArm(*owner, *stick, 0, AnglePath::PlainDifference);
    // One second takes the part from 25 to 15, well short of 0, so the stop comes in mid-turn.
    seconds(1);
    joystick::stopArm(*owner, *stick);
    const float stoppedAt = z(*stick);
    EXPECT_NEAR(stoppedAt, 15, 0.2);
    seconds(1);
    EXPECT_EQ(z(*stick), stoppedAt) << "a stopped part stays at its in-between angle";
}

TEST_F(JoystickTest, PathsDifferOnlyForAPartReadPastAFullTurn) {
    // A part at -10 degrees reads 350: the plain difference to 0 goes back almost a full turn,
    // the shortest way only 10 degrees. From 12 degrees both go the same 12 degrees.
    const struct {
        float from;
        AnglePath path;
        float afterOneSecond;
    } rows[] = {
        {12, AnglePath::PlainDifference, 2},
        {12, AnglePath::Shortest, 2},
        {-10, AnglePath::PlainDifference, 340},
        {-10, AnglePath::Shortest, 0},
    };
    for (const auto& row : rows) {
        setZ(*boom, row.from);
        joystick::turnArm(*owner, *boom, 0, row.path);
        seconds(1);
        float angle = z(*boom);
        // A part arriving at 0 may read just under a full turn: 359.95 becomes -0.05, which the
        // tolerance accepts.
        if (angle > 359.9f) angle -= 360;
        EXPECT_NEAR(angle, row.afterOneSecond, 0.2) << row.from;
        // The turn may be far from done, as on the third row with 340 degrees left, so it is ended
        // before the next row sets its own angle.
        joystick::stopArm(*owner, *boom);
    }
}

TEST_F(JoystickTest, ArrowLooksSetTheScaleOnAllAxes) {
    SceneObject& pad = find("/Stick");
    joystick::press(pad.child(1));
    joystick::press(pad.child(2));
    EXPECT_EQ(pad.child(1).transform().localScale(), (Vec3{0.85f, 0.85f, 0.85f}));
    // The list holds child indexes: 1 is B, while C at index 2 was pressed too and must stay
    // small.
    joystick::release(pad, {1});
    EXPECT_EQ(pad.child(1).transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(pad.child(2).transform().localScale(), (Vec3{0.85f, 0.85f, 0.85f}))
        << "only the named arrows are let go";
}

}  // namespace
}  // namespace game
