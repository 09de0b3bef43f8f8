/*
 * Lets the player pass through a scene with a single button. The start may take the interstitial
 * flag, and Continue picks the target, may raise the flag for a later scene, and then leaves.
 */
#include "game/shell/stage_placeholder.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "game/shell/selection_manager.h"
#include "game/shell/stage_kit.h"

namespace game {

void StagePlaceholder::describe(engine::ScriptType<StagePlaceholder>& t) {
    t.field("nextScene", &StagePlaceholder::nextScene)
        .field("consumesInterstitial", &StagePlaceholder::consumesInterstitial)
        .field("raisesInterstitial", &StagePlaceholder::raisesInterstitial)
        .method("Continue", &StagePlaceholder::Continue)
        .method("ShowInt", &StagePlaceholder::ShowInt);
}

void StagePlaceholder::onStart() {
    if (consumesInterstitial) stage::consumeInterstitial(*this);
}

void StagePlaceholder::ShowInt() {
    stage::showInterstitial();
}

void StagePlaceholder::Continue() {
    const std::string active = engine().activeSceneName();
    // A copy, so working out a target leaves the field as it was set. A non-empty nextScene skips
    // the whole lookup below.
    std::string target = nextScene;
    if (target.empty()) {
        // The assembling chain is asked first, and the refuelling chain only when that has no
        // entry for the active scene.
        if (auto next = nextStage(kAssemblingToRefuelling, active))
            target = std::string(*next);
        else if (auto work = nextStage(kRefuellingToWork, active))
            target = std::string(*work);
        else if (active == scenes::kWorkTimberLoader)
            target = SelectionManager::shwoRedTruckWashingScene ? scenes::kWashingDropSide
                                                                : scenes::kWashingTimberLoader;
        else
            target = active;  // as the real stages do when they do not know the scene
    }
    // Raised before leaving, so the flag is already set when the next scene starts.
    if (raisesInterstitial) stage::raiseInterstitialFlag();
    stage::leaveTo(engine(), target);
}

}  // namespace game
