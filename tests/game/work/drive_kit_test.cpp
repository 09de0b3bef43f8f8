// The hold-to-drive kit on the shipped cement mixer world truck, headless on the fixed 60 fps
// clock: a drive goes at 3 units a second to where its marker stood when it started and ends
// exactly there, a halt leaves the truck where it stands without the arrival step, and the looks,
// the shake and the wheels switch as the work scenes expect.
#include "game/work/drive_kit.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vec3;
using nlohmann::json;

constexpr std::string_view kWheels[] = {"3", "4", "5"};

// The script the kit drives for: any script of the scene will do.
struct Driver : engine::Script {};

struct DriveKitTest : testing::GameFixture {
    SceneObject* truck = nullptr;
    SceneObject* marker = nullptr;
    Driver* driver = nullptr;

    void SetUp() override {
        start("1LoadingScene");
        auto& loader = host->content().loader();
        e().scenes().add("DriveKitTest", [&loader](engine::Engine& en) {
            const json objects = json::array({
                {{"prefab", "services/main_camera"}},
                {{"prefab", "trucks/cement_mixer_world"},
                 {"name", "Truck"},
                 {"transform", {{"position", {-6, -1, 0}}, {"scale", 0.5}}}},
                {{"name", "Marker"}, {"transform", {{"position", {3, -1, 0}}}}},
                {{"name", "Button"}, {"transform", {{"scale", -0.83}}}},
            });
            loader.buildScene(en, json{{"objects", objects}}, "DriveKitTest");
        });
        e().loadScene("DriveKitTest");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "DriveKitTest");
        truck = &find("/Truck");
        marker = &find("/Marker");
        driver = &find("/Marker").add<Driver>();
    }
    float x() const { return truck->transform().position().x; }
    bool shaking() const { return truck->get<ViberateObj>().enabled(); }
    TyresRotater& spinner(std::size_t wheel) const {
        return truck->child(wheel).get<TyresRotater>();
    }
};

TEST_F(DriveKitTest, DriveGoesAtThreeUnitsASecondAndEndsExactlyOnTheMarker) {
    int arrivals = 0;
    drive::shake(*truck, true);
    drive::driveTo(*driver, *truck, *marker, [&] { ++arrivals; });
    drive::spinWheels(*truck, kWheels, drive::kForwardSpin);
    seconds(1);
    EXPECT_NEAR(x(), -3, 0.06);  // 3 units in 1 s, within a frame's step
    EXPECT_TRUE(shaking());
    EXPECT_NE(truck->child(3).transform().localEulerAngles().z, 0);
    EXPECT_FALSE(drive::standsOn(*truck, *marker));
    EXPECT_EQ(arrivals, 0);

    seconds(2.1f);  // 9 units take 3 s
    EXPECT_TRUE(drive::standsOn(*truck, *marker));
    EXPECT_EQ(arrivals, 1);
    seconds(1);
    EXPECT_EQ(arrivals, 1) << "the arrival step runs once";
}

TEST_F(DriveKitTest, HaltStopsAtOnceAndTheNextDriveGoesOnAtTheSameSpeed) {
    int arrivals = 0;
    drive::driveTo(*driver, *truck, *marker, [&] { ++arrivals; });
    seconds(1);
    drive::halt(*driver, *truck);
    const float stoppedAt = x();
    seconds(1);
    EXPECT_FLOAT_EQ(x(), stoppedAt) << "the truck stays where it was halted";
    EXPECT_EQ(arrivals, 0) << "a halted drive does not arrive";

    drive::driveTo(*driver, *truck, *marker, [&] { ++arrivals; });
    seconds(1);
    EXPECT_NEAR(x() - stoppedAt, 3, 0.06);
    seconds(1.1f);  // the 6 units left take 2 s
    EXPECT_TRUE(drive::standsOn(*truck, *marker));
    EXPECT_EQ(arrivals, 1);
}

TEST_F(DriveKitTest, DriveHeadsForWhereTheMarkerWasWhenItStarted) {
    drive::driveTo(*driver, *truck, *marker);
    marker->transform().setPosition({9, -1, 0});
    seconds(3.1f);
    EXPECT_NEAR(x(), 3, 1e-5);
    EXPECT_FALSE(drive::standsOn(*truck, *marker));
}

TEST_F(DriveKitTest, StandingOnAMarkerAllowsOnlyAHairsBreadth) {
    // Squared distance below 1e-10: a millionth of a unit is on it, a ten-thousandth is short.
    for (const auto& [offset, on] : {std::pair{0.0f, true}, {1e-6f, true}, {1e-4f, false}}) {
        truck->transform().setPosition(marker->transform().position() + Vec3{-offset, offset, 0});
        EXPECT_EQ(drive::standsOn(*truck, *marker), on) << offset;
    }
}

TEST_F(DriveKitTest, ShakeOffLeavesTheTruckUprightAndWheelsKeepTheirAngle) {
    drive::shake(*truck, true);
    drive::spinWheels(*truck, kWheels, drive::kBackwardSpin);
    EXPECT_EQ(spinner(4).speed, 5);
    seconds(0.3f);
    const float wheelAngle = truck->child(5).transform().localEulerAngles().z;
    EXPECT_NE(wheelAngle, 0);
    drive::shake(*truck, false);
    drive::stopWheels(*truck, kWheels);
    EXPECT_FALSE(shaking());
    EXPECT_EQ(truck->transform().localEulerAngles().z, 0);
    for (std::size_t w : {3u, 4u, 5u})
        EXPECT_FALSE(spinner(w).enabled());
    seconds(0.3f);
    EXPECT_EQ(truck->child(5).transform().localEulerAngles().z, wheelAngle);
}

TEST_F(DriveKitTest, RollingSpinTurnsTheWheelsAlongTheRoad) {
    // The truck stands at x = -6; a right-facing truck rolls clockwise (negative) to the right.
    const struct {
        float scaleX;
        float toX;
        float spin;
    } cases[] = {
        {0.5f, 14, drive::kForwardSpin},
        {0.5f, -20, drive::kBackwardSpin},
        {-0.5f, 14, drive::kBackwardSpin},
        {-0.5f, -20, drive::kForwardSpin},
    };
    for (const auto& c : cases) {
        truck->transform().setLocalScale({c.scaleX, 0.5f, 0.5f});
        EXPECT_EQ(drive::rollingSpin(*truck, {c.toX, -1, 0}), c.spin)
            << "scale " << c.scaleX << " to " << c.toX;
    }
}

TEST_F(DriveKitTest, LooksSetTheScaleOnAllAxesAndABadWheelPathNamesItself) {
    SceneObject& button = find("/Button");
    drive::look(button, -0.7f);
    EXPECT_EQ(button.transform().localScale(), (Vec3{-0.7f, -0.7f, -0.7f}));
    drive::look(button, -0.83f);
    EXPECT_EQ(button.transform().localScale(), (Vec3{-0.83f, -0.83f, -0.83f}));

    // A path that leads nowhere, or to a piece without a spinner, is a missing reference that
    // names what it looked for, as the engine reports it around the manager's callback.
    const struct {
        const char* path;
        const char* named;
    } bad[] = {
        {"12", "no wheel '12' below '/Truck'"},
        {"x", "no wheel 'x' below '/Truck'"},
        {"3/0", "no wheel '0' below '/Truck/WheelRear1'"},
        {"7/1", "no TyresRotater on '/Truck/Chute/ChuteTip'"},
    };
    for (const auto& row : bad) {
        try {
            const std::string_view path[] = {row.path};
            drive::spinWheels(*truck, path, drive::kForwardSpin);
            ADD_FAILURE() << row.path << " is not a wheel";
        } catch (const engine::MissingReference& error) {
            EXPECT_NE(std::string(error.what()).find(row.named), std::string::npos)
                << row.path << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace game
