#include "game/register_game.h"

#include "engine/core/describe.h"
#include "game/ads/mob_ads_network.h"
#include "game/effects/ui_animator.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_manager.h"
#include "game/shell/sound_manager.h"
#include "game/shell/stage_placeholder.h"
#include "game/shell/trucks_slots.h"

namespace game {

void registerGameTypes() {
    engine::registerType<MainManager>();
    engine::registerType<SoundManager>();
    engine::registerType<LoadingManager>();
    engine::registerType<MobAdsNetwork>();
    engine::registerType<UIAnimator>();
    engine::registerType<SelectionManager>();
    engine::registerType<TrucksSlots>();
    engine::registerType<StagePlaceholder>();
}

engine::ScenarioGame scenarioGame() {
    engine::ScenarioGame g;
    g.soundService = "SoundManager";
    g.soundInstance = "instance";
    g.loadScene = [](engine::Engine& e, const std::string& scene) -> std::string {
        if (!scenes::isKnown(scene) || !e.scenes().has(scene))
            return "'" + scene + "' is not a scene of the game";
        LoadingManager::openScene(e, scene);
        return "";
    };
    return g;
}

void resetStatics() {
    MainManager::resetStatics();
    SoundManager::resetStatics();
    MobAdsNetwork::resetStatics();
    SelectionManager::resetStatics();
}

}  // namespace game
