/*
 * Runs the refuelling as a chain of timers and tweens. onStart schedules the engine sound and
 * EnableHand; the tap enters FuelMachineClicked, whose needle tween ends in disableOilFilling,
 * which schedules moveTruckOut, whose drive tween ends in ShowNextButton. Counted from the tap,
 * the bell comes at 6 s, the departure at 8 s and the scene change at 11 s. The engine and filling
 * sounds share the channel Loop1.
 */
#include "game/preparation/fuel_refilling_manager.h"

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/effects/sprite_changer.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "game/services.h"
#include "game/shell/scene_flow.h"
#include "game/shell/stage_kit.h"

namespace game {

using stage::Channel;

// The tweens below name their completion methods as strings, so disableOilFilling and
// ShowNextButton must stay registered under exactly those names.
void FuelRefillingManager::describe(engine::ScriptType<FuelRefillingManager>& t) {
    t.field("fuelMachine1", &FuelRefillingManager::fuelMachine1)
        .field("fuelMachine2", &FuelRefillingManager::fuelMachine2)
        .field("needle", &FuelRefillingManager::needle)
        .field("truckNewPos", &FuelRefillingManager::truckNewPos)
        .field("openTenki", &FuelRefillingManager::openTenki)
        .field("closeTenki", &FuelRefillingManager::closeTenki)
        .field("truck", &FuelRefillingManager::truck)
        .field("clickHand", &FuelRefillingManager::clickHand)
        .field("fuelMachineMain", &FuelRefillingManager::fuelMachineMain)
        .field("smokePs", &FuelRefillingManager::smokePs)
        .field("truckTyres", &FuelRefillingManager::truckTyres)
        .method("FuelMachineClicked", &FuelRefillingManager::FuelMachineClicked)
        .method("EnableHand", &FuelRefillingManager::EnableHand)
        .method("PlayTruckMovingSound", &FuelRefillingManager::PlayTruckMovingSound)
        .method("moveTruckOut", &FuelRefillingManager::moveTruckOut)
        .method("disableOilFilling", &FuelRefillingManager::disableOilFilling)
        .method("ShowNextButton", &FuelRefillingManager::ShowNextButton);
}

void FuelRefillingManager::onStart() {
    // Both delays count from the start, so the engine is heard from 1 s until EnableHand stops it
    // at 7 s.
    callLater(&FuelRefillingManager::EnableHand, kHandDelay);
    callLater(&FuelRefillingManager::PlayTruckMovingSound, kEngineDelay);
}

void FuelRefillingManager::PlayTruckMovingSound() {
    stage::play(Channel::Loop1, &SoundManager::gasTruckEngineSound);
}

void FuelRefillingManager::EnableHand() {
    stage::stop(Channel::Loop1);
    clickHand->setActive(true);
    // Enabled only after the stop above, which would otherwise cut off the filling sound that a
    // tap starts on the same channel.
    fuelMachine1->get<engine::Button>().interactable = true;
}

void FuelRefillingManager::setPumpOrder(int order) {
    fuelMachineMain->get<engine::Canvas>().sortingOrder = order;
}

void FuelRefillingManager::FuelMachineClicked() {
    setPumpOrder(kPumpOrderFuelling);
    stage::click();
    stage::play(Channel::Loop1, &SoundManager::fuelFillingSound);
    // Blocks a second tap from starting another sweep. Nothing later switches it on again, so the
    // pump that returns in disableOilFilling cannot be pressed: one fuelling per visit.
    fuelMachine1->get<engine::Button>().interactable = false;
    fuelMachineMain->get<Viberator>().setEnabled(true);
    clickHand->setActive(false);
    fuelMachine1->setActive(false);
    fuelMachine2->setActive(true);
    openTenki->setActive(true);
    closeTenki->setActive(false);
    // The completion target is this script's object, not the needle, because disableOilFilling is
    // a method here.
    tweens(*this).rotateTo(*needle, {.to = {0, 0, kNeedleFull},
                                     .time = kFillSeconds,
                                     .ease = "linear",
                                     .onComplete = "disableOilFilling",
                                     .onCompleteTarget = &object()});
}

void FuelRefillingManager::disableOilFilling() {
    stage::stop(Channel::Loop1);
    setPumpOrder(kPumpOrderResting);
    fuelMachineMain->get<Viberator>().setEnabled(false);
    // The idle animation ends before moveTruckOut tweens the truck, so the two do not both act on
    // it.
    truck->get<engine::Animation>().setEnabled(false);
    fuelMachine1->setActive(true);
    fuelMachine2->setActive(false);
    openTenki->setActive(false);
    stage::play(Channel::Effect, &SoundManager::bellSound);
    closeTenki->setActive(true);
    callLater(&FuelRefillingManager::moveTruckOut, kDepartDelay);
}

void FuelRefillingManager::moveTruckOut() {
    stage::play(Channel::Loop1, &SoundManager::gasTruckEngineSound);
    stage::cheer();
    // Only these two trucks have a part that flips; any other truck gets none.
    if (truck->name() == "HydrolicBelt")
        truck->child(kHammerBeaconChild).get<SpriteChanger>().setEnabled(true);
    else if (truck->name() == "CementMixerTruck")
        truck->child(kMixerDrumChild).get<SpriteChanger>().setEnabled(true);
    truck->get<ViberateObj>().setEnabled(true);
    for (const Object& tyre : truckTyres)
        tyre->get<TyresRotater>().setEnabled(true);
    smokePs->setActive(true);
    // The destination is read once, as the drive starts; moving truckNewPos later has no effect.
    tweens(*this).moveTo(*truck, {.to = truckNewPos->transform().position(),
                                  .time = kDriveSeconds,
                                  .ease = "linear",
                                  .onComplete = "ShowNextButton",
                                  .onCompleteTarget = &object()});
}

void FuelRefillingManager::ShowNextButton() {
    // The lookup key is the active scene's name, since one script serves several trucks; a
    // refuelling scene renamed without updating the table would end in the fallback.
    if (auto next = nextStage(kRefuellingToWork, engine().activeSceneName()))
        changeScene(engine(), *next);
    else
        // Not one of the refuelling scenes: the stored scene stays, the loading screen follows.
        engine().loadScene(scenes::kLoading);
}

}  // namespace game
