// The game's scenes by name, the stage chains each truck kind follows, and the one way every
// script leaves its scene: through the loading screen.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

namespace scenes {
// Names are compared exactly, odd spellings included.
inline constexpr std::string_view kMain = "0MainScene";
inline constexpr std::string_view kLoading = "1LoadingScene";
inline constexpr std::string_view kSelection = "2SelectionScene";
inline constexpr std::string_view kAssemblingCementMixer = "3AssemblingSceneCementMixer";
inline constexpr std::string_view kAssemblingTimberLoader = "3.1AssemblingTimberLoaderScene";
inline constexpr std::string_view kAssemblingDropSide = "3.2AssemblingDropSide";
inline constexpr std::string_view kAssemblingHydraulicHammer = "3.3AssemblingHudrolicHammer";
inline constexpr std::string_view kAssemblingRoadRoller = "3.4AssemblingRoadRoller";
inline constexpr std::string_view kRefuellingCementMixer = "4RefilingScene";
inline constexpr std::string_view kRefuellingTimberLoader = "4.1RefilingScenTimberLoader";
inline constexpr std::string_view kRefuellingDropSide = "4.2RefilingScenDropSide";
inline constexpr std::string_view kRefuellingHydraulicHammer = "4.3RefilingScenHydrolicBelt";
inline constexpr std::string_view kRefuellingRoadRoller = "4.4RefilingScenRoadRoller";
inline constexpr std::string_view kWorkCementMixer = "6CementMixerScene";
inline constexpr std::string_view kWorkTimberLoader = "7TimberLoaderScene";
inline constexpr std::string_view kWorkHydraulicHammer = "8HydrolicHammerScene";
inline constexpr std::string_view kWorkRoadRoller = "9RoadRollerScene";
inline constexpr std::string_view kWashingCementMixer = "5WashingSceneCementMixer";
inline constexpr std::string_view kWashingTimberLoader = "5.1WashingSceneTimberLoader";
inline constexpr std::string_view kWashingDropSide = "5.2WashingSceneDropSide";
inline constexpr std::string_view kWashingHydraulicHammer = "5.3WashingSceneHydrolicHammer";
inline constexpr std::string_view kWashingRoadRoller = "5.4WashingSceneRoadRoller";
inline constexpr std::string_view kMiniGame1 = "10MiniGame1";
inline constexpr std::string_view kMiniGame2 = "11MiniGame2";

/// Every scene the game loads by name.
std::span<const std::string_view> catalogue();
bool isKnown(std::string_view name);
/// The five assembling scenes, where a trip from the carousel begins.
bool isAssembling(std::string_view name);
}  // namespace scenes

/// One step of a stage chain: a scene and the one that follows it.
struct StageStep {
    std::string_view from;
    std::string_view to;
};

/// Assembling -> refuelling of the same truck kind.
extern const std::span<const StageStep> kAssemblingToRefuelling;
/// Refuelling -> work; the drop-side truck shares the timber loader's work scene.
extern const std::span<const StageStep> kRefuellingToWork;

/// The scene that follows `active` in a chain, tested in table order; none when it is not there.
std::optional<std::string_view> nextStage(std::span<const StageStep> chain,
                                          std::string_view active);

/// Leaves the current scene: stores the target in MainManager.selectedSceneName and loads the
/// loading screen, which opens the target when its next button is pressed.
void changeScene(engine::Engine& engine, std::string_view target);

}  // namespace game
