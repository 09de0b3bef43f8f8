/*
 * Holds the scene names as one list, ties them into two stage tables, and makes the move from one
 * scene to another. nextStage answers from a table what follows a scene, and changeScene goes to a
 * target by way of the loading screen, with MainManager::selectedSceneName carrying the target
 * across. isAssembling reads the first stage table, so it needs no list of its own.
 */
#include "game/shell/scene_flow.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "game/shell/main_manager.h"

namespace game {
namespace scenes {
namespace {

// The size is fixed by hand: a 25th name does not compile until it is raised, while a size set too
// high leaves empty names at the end, and isKnown("") would then be true.
constexpr std::array<std::string_view, 24> kCatalogue = {
    kMain,
    kLoading,
    kSelection,
    kAssemblingCementMixer,
    kAssemblingTimberLoader,
    kAssemblingDropSide,
    kAssemblingHydraulicHammer,
    kAssemblingRoadRoller,
    kRefuellingCementMixer,
    kRefuellingTimberLoader,
    kRefuellingDropSide,
    kRefuellingHydraulicHammer,
    kRefuellingRoadRoller,
    kWorkCementMixer,
    kWorkTimberLoader,
    kWorkHydraulicHammer,
    kWorkRoadRoller,
    kWashingCementMixer,
    kWashingTimberLoader,
    kWashingDropSide,
    kWashingHydraulicHammer,
    kWashingRoadRoller,
    kMiniGame1,
    kMiniGame2,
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

using namespace scenes;

constexpr StageStep kAssembling[] = {
    {kAssemblingCementMixer, kRefuellingCementMixer},
    {kAssemblingTimberLoader, kRefuellingTimberLoader},
    {kAssemblingDropSide, kRefuellingDropSide},
    {kAssemblingHydraulicHammer, kRefuellingHydraulicHammer},
    {kAssemblingRoadRoller, kRefuellingRoadRoller},
};

// Two rows end in kWorkTimberLoader, so the work scene's name does not tell which truck came in;
// SelectionManager::shwoRedTruckWashingScene keeps that apart.
constexpr StageStep kRefuelling[] = {
    {kRefuellingCementMixer, kWorkCementMixer}, {kRefuellingTimberLoader, kWorkTimberLoader},
    {kRefuellingDropSide, kWorkTimberLoader},   {kRefuellingHydraulicHammer, kWorkHydraulicHammer},
    {kRefuellingRoadRoller, kWorkRoadRoller},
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
    // The target is copied into a string, so the caller's text need not outlive the call.
    MainManager::selectedSceneName = std::string(target);
    engine.loadScene(scenes::kLoading);
}

}  // namespace game
