// The hydraulic hammer's work scene as it ships, headless on the fixed 60 fps clock: the arm rests
// within its ranges, only the hammer's tip and the rock touch in 2D, both parts brought to 0 by the
// arrows start the breaking without any contact, and the tip acts on the first contact only.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/physics/collider_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/work/hydrolic_hammer_manager.h"
#include "game/work/hydrolic_hammer_trigger.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

constexpr const char* kTip = "/HydrolicBelt/ArmPart2/ArmPart1/HammerTip";

struct HydrolicHammerTest : testing::GameFixture {
    HydrolicHammerManager* manager = nullptr;
    SceneObject* boom = nullptr;   // arm part 2
    SceneObject* stick = nullptr;  // arm part 1

    void SetUp() override {
        start();  // the menu brings the sound manager, which stays on
        e().loadScene("8HydrolicHammerScene");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "8HydrolicHammerScene");
        manager = &find("/HammerStage").get<HydrolicHammerManager>();
        boom = &find("/HydrolicBelt/ArmPart2");
        stick = &find("/HydrolicBelt/ArmPart2/ArmPart1");
    }
    /// Past the hint, one forward press held until the drive arrives at the rock.
    void driveToTheRock() {
        seconds(2.1f);
        manager->MoveFoward();
        seconds(3.3f);
        ASSERT_TRUE(find("/ButtonsCanvas/JoyStick").activeSelf()) << "the drive arrived";
    }
    static float z(const SceneObject& o) { return o.transform().localEulerAngles().z; }
    bool breaking() { return find("/RockParticles").activeSelf(); }
    float cracks() { return find("/Rock/Cracks").get<engine::SpriteRenderer>().color.a; }
};

void collect2D(const SceneObject& o, std::set<std::string>& out) {
    if (!o.findAll<engine::Collider2D>().empty()) out.insert(o.path());
    for (const SceneObject* child : o.children())
        collect2D(*child, out);
}

TEST_F(HydrolicHammerTest, ArmRestsWithinItsRangesAndOnlyTheTipAndTheRockTouch) {
    // Read as the turns read them, in [0, 360): a part tilted below 0 would read near 360 and
    // the stick's plain-difference turn would spin it almost a full turn.
    const struct {
        const SceneObject* part;
        float highest;
    } arm[] = {{boom, 30}, {stick, 25}};
    for (const auto& row : arm) {
        const float reading = std::fmod(z(*row.part) + 360.0f, 360.0f);
        EXPECT_GE(reading, 0) << row.part->path();
        EXPECT_LE(reading, row.highest) << row.part->path();
        EXPECT_GT(reading, 0) << row.part->path() << ": at 0 breaking would start on arrival";
    }

    std::set<std::string> touching;
    for (const SceneObject* root : e().roots())
        collect2D(*root, touching);
    EXPECT_EQ(touching, (std::set<std::string>{kTip, "/Rock"}));
    SceneObject& tip = find(kTip);
    EXPECT_TRUE(tip.get<engine::BoxCollider2D>().isTrigger);
    EXPECT_NE(tip.find<HydrolicHammerTrigger>(), nullptr);
    EXPECT_EQ(tip.parent(), stick);
}

TEST_F(HydrolicHammerTest, BothPartsTurnedToZeroStartBreakingWithoutAnyContact) {
    driveToTheRock();
    find("/Rock").get<engine::BoxCollider2D>().setEnabled(false);  // the hammer cannot touch it

    manager->RotateTruckPart2Right();  // 12 degrees: 1.2 s
    manager->RotateTruckPart1Down();   // 20 degrees: 2 s
    seconds(1.5f);
    EXPECT_EQ(z(*boom), 0);
    EXPECT_GT(z(*stick), 0);
    seconds(0.3f);
    EXPECT_FALSE(breaking()) << "one part still off 0";
    seconds(0.3f);
    EXPECT_EQ(z(*stick), 0);
    EXPECT_TRUE(breaking());
    EXPECT_FALSE(find("/ButtonsCanvas").activeSelf());
    EXPECT_TRUE(find(kTip).get<engine::BoxCollider2D>().enabled()) << "the tip never touched";
}

TEST_F(HydrolicHammerTest, TheDriveOffRollsTheWheelsTheWayTheTruckGoesAndLeavesRubble) {
    driveToTheRock();
    manager->RotateTruckPart2Right();
    seconds(1);
    ASSERT_TRUE(breaking());
    seconds(15.2f);
    ASSERT_FALSE(find("/Rock").activeInHierarchy()) << "the rock is gone";
    EXPECT_TRUE(find("/Rubble").activeInHierarchy()) << "its rubble stays where it stood";
    const float x = find("/HydrolicBelt").transform().position().x;
    // A right-facing truck going right turns its wheels clockwise.
    for (const char* wheel : {"WheelRear", "WheelFront"})
        EXPECT_LT(turnOver(20, find(std::string("/HydrolicBelt/") + wheel)), -50) << wheel;
    EXPECT_GT(find("/HydrolicBelt").transform().position().x, x + 1) << "it went right";
}

TEST_F(HydrolicHammerTest, OnlyTheFirstContactPutsTheHammerOnTheRock) {
    driveToTheRock();
    manager->RotateTruckPart2Right();
    seconds(1);
    ASSERT_TRUE(breaking()) << "lowering the boom with the stick at 20 meets the rock";
    EXPECT_EQ(z(*boom), 0);
    EXPECT_EQ(z(*stick), 0);
    SceneObject& tip = find(kTip);
    EXPECT_FALSE(tip.get<engine::BoxCollider2D>().enabled());
    const int starts = channel("effectloopSource").playOperations;
    EXPECT_EQ(starts, 1);
    const float before = cracks();
    seconds(3);
    const float cracked = cracks();
    EXPECT_NEAR(cracked - before, 3.0f / 15, 0.01) << "the cracks fade in over 15 s";

    // Lifted clear, its trigger back on and lowered onto the rock again: nothing snaps, nothing
    // starts again.
    boom->transform().setLocalEulerAngles({0, 0, 30});
    tip.get<engine::BoxCollider2D>().setEnabled(true);
    frames(2);
    boom->transform().setLocalEulerAngles({0, 0, 5});
    stick->transform().setLocalEulerAngles({0, 0, 10});
    frames(2);
    EXPECT_EQ(z(*boom), 5);
    EXPECT_EQ(z(*stick), 10);
    EXPECT_EQ(channel("effectloopSource").playOperations, starts);
    EXPECT_GT(cracks(), cracked) << "the cracks go on spreading from where they were";
}

}  // namespace
}  // namespace game
