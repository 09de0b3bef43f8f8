#include "game/shell/stage_placeholder.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "game/ads/mob_ads_network.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_manager.h"
#include "game/shell/sound_manager.h"

namespace game {

void StagePlaceholder::describe(engine::ScriptType<StagePlaceholder>& t) {
    t.field("nextScene", &StagePlaceholder::nextScene)
        .field("consumesInterstitial", &StagePlaceholder::consumesInterstitial)
        .field("raisesInterstitial", &StagePlaceholder::raisesInterstitial)
        .method("Continue", &StagePlaceholder::Continue)
        .method("ShowInt", &StagePlaceholder::ShowInt);
}

void StagePlaceholder::onStart() {
    if (consumesInterstitial && MainManager::showAdNow) {
        MainManager::showAdNow = false;
        callLater("ShowInt", 0.2f);
    }
}

void StagePlaceholder::ShowInt() {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
}

void StagePlaceholder::Continue() {
    SoundManager::playButtonClick();
    engine().clock().setTimeScale(1);
    const std::string active = engine().activeSceneName();
    std::string target = nextScene;
    if (target.empty()) {
        if (auto next = nextStage(kAssemblingToRefuelling, active))
            target = std::string(*next);
        else if (auto work = nextStage(kRefuellingToWork, active))
            target = std::string(*work);
        else if (active == "7TimberLoaderScene")
            target = SelectionManager::shwoRedTruckWashingScene ? "5.2WashingSceneDropSide"
                                                                : "5.1WashingSceneTimberLoader";
        else
            target = active;  // as the real stages do when they do not know the scene
    }
    if (raisesInterstitial) MainManager::showAdNow = true;
    changeScene(engine(), target);
}

}  // namespace game
