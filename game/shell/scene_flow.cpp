#include "game/shell/scene_flow.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "game/shell/main_manager.h"

namespace game {
namespace scenes {
namespace {

constexpr std::array<std::string_view, 24> kCatalogue = {
    "0MainScene",
    "1LoadingScene",
    "2SelectionScene",
    "3AssemblingSceneCementMixer",
    "3.1AssemblingTimberLoaderScene",
    "3.2AssemblingDropSide",
    "3.3AssemblingHudrolicHammer",
    "3.4AssemblingRoadRoller",
    "4RefilingScene",
    "4.1RefilingScenTimberLoader",
    "4.2RefilingScenDropSide",
    "4.3RefilingScenHydrolicBelt",
    "4.4RefilingScenRoadRoller",
    "6CementMixerScene",
    "7TimberLoaderScene",
    "8HydrolicHammerScene",
    "9RoadRollerScene",
    "5WashingSceneCementMixer",
    "5.1WashingSceneTimberLoader",
    "5.2WashingSceneDropSide",
    "5.3WashingSceneHydrolicHammer",
    "5.4WashingSceneRoadRoller",
    "10MiniGame1",
    "11MiniGame2",
};

}  // namespace

std::span<const std::string_view> catalogue() {
    return kCatalogue;
}

bool isKnown(std::string_view name) {
    return std::find(kCatalogue.begin(), kCatalogue.end(), name) != kCatalogue.end();
}

bool isAssembling(std::string_view name) {
    for (const auto& step : kAssemblingToRefuelling)
        if (step.from == name) return true;
    return false;
}

}  // namespace scenes

namespace {

constexpr StageStep kAssembling[] = {
    {"3AssemblingSceneCementMixer", "4RefilingScene"},
    {"3.1AssemblingTimberLoaderScene", "4.1RefilingScenTimberLoader"},
    {"3.2AssemblingDropSide", "4.2RefilingScenDropSide"},
    {"3.3AssemblingHudrolicHammer", "4.3RefilingScenHydrolicBelt"},
    {"3.4AssemblingRoadRoller", "4.4RefilingScenRoadRoller"},
};

constexpr StageStep kRefuelling[] = {
    {"4RefilingScene", "6CementMixerScene"},
    {"4.1RefilingScenTimberLoader", "7TimberLoaderScene"},
    {"4.2RefilingScenDropSide", "7TimberLoaderScene"},
    {"4.3RefilingScenHydrolicBelt", "8HydrolicHammerScene"},
    {"4.4RefilingScenRoadRoller", "9RoadRollerScene"},
};

}  // namespace

const std::span<const StageStep> kAssemblingToRefuelling = kAssembling;
const std::span<const StageStep> kRefuellingToWork = kRefuelling;

std::optional<std::string_view> nextStage(std::span<const StageStep> chain,
                                          std::string_view active) {
    for (const auto& step : chain)
        if (step.from == active) return step.to;
    return std::nullopt;
}

void changeScene(engine::Engine& engine, std::string_view target) {
    MainManager::selectedSceneName = std::string(target);
    engine.loadScene(scenes::kLoading);
}

}  // namespace game
