// The cement mixer's work scene on its shipped content, with the truck placed elsewhere on the
// road: what the manager does when the mixer is already past the first crack's line, or already
// on the forward end point, when the scene starts; and how its wheels roll as it drives off.
#include "game/work/cement_filer_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/content/scene_loader.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/viberator.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using nlohmann::json;

struct CementFilerManagerTest : testing::GameFixture {
    /// Plays the shipped scene with the truck's root at world x; returns once it has run a frame.
    void playWithTruckAt(float x) {
        start();
        json scene = engine::readJsonFile(std::string(TRUCKYARD_ASSET_DIR) +
                                          "/scenes/6CementMixerScene.json");
        for (json& o : scene["objects"])
            if (o.value("name", "") == "CementMixerTruck") o["transform"]["position"][0] = x;
        auto& loader = host->content().loader();
        e().scenes().add("CementMixerMoved", [&loader, scene](engine::Engine& en) {
            loader.buildScene(en, scene, "CementMixerMoved");
        });
        e().loadScene("CementMixerMoved");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "CementMixerMoved");
    }
    bool buttonsShown() {
        return find("/Canvas/FowardButton").activeSelf() &&
               find("/Canvas/BackwardButton").activeSelf();
    }
    float chute() { return find("/CementMixerTruck/Chute").transform().eulerAngles().z; }
    engine::AudioClip loop2() { return channel("loopSource2").clip; }
};

TEST_F(CementFilerManagerTest, ATruckAlreadyPastTheLinePoursIntoTheFirstCrackOnTheFirstFrame) {
    playWithTruckAt(-2);
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(loop2(), clip("cementMixerSound"));
    seconds(2.1f);
    EXPECT_NEAR(chute(), 360 - 13, 0.01);
    EXPECT_FALSE(find("/CementPs1").activeSelf()) << "the first pour, not the second";
    seconds(2.1f);
    EXPECT_TRUE(find("/CementPs").activeSelf());
    seconds(7);
    EXPECT_TRUE(buttonsShown()) << "the buttons return 11 s after the pour began";
    EXPECT_EQ(find("/Crack1/Cement1").get<engine::SpriteRenderer>().color.a, 1);
    EXPECT_EQ(find("/Crack2/Cement2").get<engine::SpriteRenderer>().color.a, 0);
}

TEST_F(CementFilerManagerTest, ATruckStartingOnTheForwardEndPointPoursBothOnTheFirstFrame) {
    // Past the line and on the end point at once: the first pour's step runs, then the second's
    // in the same frame, so the second crack's pour is the one whose chute tilt completes.
    playWithTruckAt(5.2f);
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(loop2(), clip("cementMixerSound"));
    seconds(4.1f);
    EXPECT_TRUE(find("/CementPs1").activeSelf());
    seconds(7.1f);
    EXPECT_FALSE(buttonsShown()) << "after the second pour the buttons never come back";
    EXPECT_TRUE(find("/CementMixerTruck").get<ViberateObj>().enabled()) << "it drives off";
    seconds(5.1f);
    EXPECT_EQ(e().activeSceneName(), "1LoadingScene");
}

TEST_F(CementFilerManagerTest, TheDriveOffRollsTheWheelsTheWayTheTruckGoes) {
    playWithTruckAt(5.2f);
    seconds(11.2f);
    ASSERT_TRUE(find("/CementMixerTruck").get<ViberateObj>().enabled()) << "it drives off";
    const float x = find("/CementMixerTruck").transform().position().x;
    // A right-facing truck going right turns its wheels clockwise.
    for (const char* wheel : {"WheelRear1", "WheelRear2", "WheelFront"})
        EXPECT_LT(turnOver(20, find(std::string("/CementMixerTruck/") + wheel)), -50) << wheel;
    EXPECT_GT(find("/CementMixerTruck").transform().position().x, x + 1) << "it went right";
}

}  // namespace
}  // namespace game
