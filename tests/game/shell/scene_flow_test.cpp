/*
 * Checks how scene names lead from one to the next, first as plain data and then in a running
 * game. The table test needs no running game: it puts scene names through the two stage chains,
 * the assembling check and the catalogue. The fixture tests start a game, load every catalogue
 * scene in turn, and follow one scene change through the loading screen to its target.
 */
#include "game/shell/scene_flow.h"

#include <gtest/gtest.h>

#include "game/shell/main_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

TEST(SceneFlowTest, StageChainsFollowTheTruckKinds) {
    struct Case {
        std::string_view active, refuelling, work;
    };
    // Each row gives the expected answer of both chains for one active scene, with an empty string
    // for no next stage. 4.1 and 4.2 lead to the same work scene, so a work scene doesn't tell
    // which truck came before.
    const Case cases[] = {
        {"3AssemblingSceneCementMixer", "4RefilingScene", ""},
        {"3.1AssemblingTimberLoaderScene", "4.1RefilingScenTimberLoader", ""},
        {"3.2AssemblingDropSide", "4.2RefilingScenDropSide", ""},
        {"3.3AssemblingHudrolicHammer", "4.3RefilingScenHydrolicBelt", ""},
        {"3.4AssemblingRoadRoller", "4.4RefilingScenRoadRoller", ""},
        {"4RefilingScene", "", "6CementMixerScene"},
        {"4.1RefilingScenTimberLoader", "", "7TimberLoaderScene"},
        {"4.2RefilingScenDropSide", "", "7TimberLoaderScene"},
        {"4.3RefilingScenHydrolicBelt", "", "8HydrolicHammerScene"},
        {"4.4RefilingScenRoadRoller", "", "9RoadRollerScene"},
        {"2SelectionScene", "", ""},
        {"3assemblingscenecementmixer", "", ""},  // names compare exactly
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextStage(kAssemblingToRefuelling, c.active).value_or(""), c.refuelling)
            << c.active;
        EXPECT_EQ(nextStage(kRefuellingToWork, c.active).value_or(""), c.work) << c.active;
        // A scene counts as assembling exactly when it has a refuelling stage, so "4RefilingScene"
        // with its empty cell must give false.
        EXPECT_EQ(scenes::isAssembling(c.active), !c.refuelling.empty()) << c.active;
    }
    EXPECT_EQ(scenes::catalogue().size(), 24u);
    for (auto name : scenes::catalogue())
        EXPECT_TRUE(scenes::isKnown(name));
    EXPECT_FALSE(scenes::isKnown("12MiniGame3"));
}

using SceneFlowGameTest = testing::GameFixture;

TEST_F(SceneFlowGameTest, EveryCatalogueSceneShipsAndLoadsCleanly) {
    start();
    for (auto name : scenes::catalogue()) {
        ASSERT_TRUE(e().scenes().has(name)) << name;
        // Taken before the load, so that the error count covers this scene and not what earlier
        // scenes logged.
        auto mark = e().log().nextSequence();
        e().loadScene(name);
        frames(2);
        EXPECT_EQ(e().activeSceneName(), name);
        EXPECT_EQ(e().log().count(engine::LogLevel::Error, mark), 0u)
            << name << ": " << e().log().lines().back().text;
    }
}

TEST_F(SceneFlowGameTest, ChangingSceneGoesThroughTheLoadingScreen) {
    start("2SelectionScene");
    changeScene(e(), "3AssemblingSceneCementMixer");
    EXPECT_EQ(MainManager::selectedSceneName, "3AssemblingSceneCementMixer");
    EXPECT_TRUE(waitForScene("1LoadingScene", 0.1f));
    passLoadingScreen();
    EXPECT_TRUE(waitForScene("3AssemblingSceneCementMixer", 0.1f));
}

}  // namespace
}  // namespace game
