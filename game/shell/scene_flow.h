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
inline constexpr std::string_view kMiniGame1 = "10MiniGame1";
inline constexpr std::string_view kMiniGame2 = "11MiniGame2";
inline constexpr std::string_view kAssemblingTimberLoader = "3.1AssemblingTimberLoaderScene";
inline constexpr std::string_view kAssemblingDropSide = "3.2AssemblingDropSide";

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
