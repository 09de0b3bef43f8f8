/*
 * Coordinates the washing tools and the truck's exit. onFrame runs the idle hint and then the
 * shared drag step, whose events lead to pickUp() and putBack(); these switch the effects of the
 * spray and the pipe, while the sponge handles its own pointer events in Drag1. The spray and
 * sponge scripts change this object's hint target directly. MoveTruck() starts the exit: a wait
 * with the truck's animation running, the drive, then the selection scene.
 */
#include "game/preparation/washing_manager.h"

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/tween/tween_system.h"
#include "game/effects/tool_drag.h"
#include "game/preparation/bubbles_spray_controller.h"
#include "game/preparation/water_pipe_controller.h"
#include "game/services.h"
#include "game/shell/stage_kit.h"

namespace game {

void WashingManager::describe(engine::ScriptType<WashingManager>& t) {
    t.field("CuttingMachine2", &WashingManager::CuttingMachine2)
        .field("mini1", &WashingManager::mini1)
        .field("max1", &WashingManager::max1)
        .field("bubblesParent", &WashingManager::bubblesParent)
        .field("shower", &WashingManager::shower)
        .field("dirtImage", &WashingManager::dirtImage)
        .field("bubblesSpray", &WashingManager::bubblesSpray)
        .field("selectedTruck", &WashingManager::selectedTruck)
        .field("truckFinalPos", &WashingManager::truckFinalPos)
        .field("bubblesCounter", &WashingManager::bubblesCounter)
        .field("SelectedReference", &WashingManager::SelectedReference)
        .field("indicatorObject", &WashingManager::indicatorObject)
        .field("initialPos", &WashingManager::initialPos)
        .field("handAimCounter", &WashingManager::handAimCounter)
        .method("MoveTruck", &WashingManager::MoveTruck)
        .method("MoveNowTruck", &WashingManager::MoveNowTruck)
        .method("showSettingsPanel", &WashingManager::showSettingsPanel)
        .method("PlayTruckMovingSound", &WashingManager::PlayTruckMovingSound)
        .method("PlaySoundEngineStart", &WashingManager::PlaySoundEngineStart);
}

void WashingManager::onStart() {
    // The spray comes first, so the hint starts there; the spray and the sponge each aim it at
    // their successor when finished.
    IdleHint::aim(indicatorObject, &*bubblesSpray);
}

void WashingManager::onFrame() {
    if (IdleHint::tick(indicatorObject, handAimCounter, time().deltaTime()))
        log().info("Indicator Turned On");

    // BubblesSprayController::finish() empties SelectedReference to end a drag early, so the step
    // can find it null although no put-back was handled here.
    const ToolDrag::Frame frame = ToolDrag::step(*this, SelectedReference, initialPos);
    if (frame.event == ToolDrag::Event::PickedUp) pickUp(*frame.tool);
    if (frame.event == ToolDrag::Event::PutBack) putBack(*frame.tool);
}

void WashingManager::pickUp(engine::SceneObject& tool) {
    // Tools are told apart by object name, so renaming the spray or the pipe in the scene would
    // leave it without its effect.
    if (tool.name() == kSprayName) {
        tool.get<BubblesSprayController>().StartWorking = true;
        tool.child(kFoamChild).setActive(true);
        tool.child(kHintChild).setActive(false);
        tool.child(kTriggerChild).get<engine::Animation>().setEnabled(true);
    } else if (tool.name() == kPipeName) {
        tool.get<WaterPipeController>().StartWorking = true;
        tool.child(kJetChild).setActive(true);
        tool.child(kHintChild).setActive(false);
    } else {
        // Returning here also skips the hint clear and the sound below, so another object leaves
        // both untouched.
        return;  // dragged and put back, with no tool effect
    }
    IdleHint::clear(indicatorObject);
    stage::play(stage::Channel::LoopEffect, &SoundManager::spraySound);
}

void WashingManager::putBack(engine::SceneObject& tool) {
    // The shared drag has already set the sorting order and the position back.
    if (tool.name() == kSprayName) {
        tool.get<BubblesSprayController>().StartWorking = false;
        tool.child(kTriggerChild).get<engine::Animation>().setEnabled(false);
        tool.child(kFoamChild).setActive(false);
        IdleHint::aim(indicatorObject, &tool);
        stage::stop(stage::Channel::LoopEffect);
    } else if (tool.name() == kPipeName) {
        tool.get<WaterPipeController>().StartWorking = false;
        tool.child(kJetChild).setActive(false);
        IdleHint::aim(indicatorObject, &tool);
        stage::stop(stage::Channel::LoopEffect);
    }
}

engine::Animation& WashingManager::truckAnimation() const {
    engine::SceneObject* holder = selectedTruck->parent();
    // The animation sits on the parent while the drive tween moves the truck itself, so a truck
    // without a parent is a scene error, reported with its path.
    if (!holder)
        throw engine::MissingReference("selectedTruck '" + selectedTruck->path() +
                                       "' has no parent to carry its animation");
    return holder->get<engine::Animation>();
}

void WashingManager::MoveTruck() {
    callLater(&WashingManager::MoveNowTruck, kDriveDelay);
    truckAnimation().setEnabled(true);
}

void WashingManager::MoveNowTruck() {
    PlayTruckMovingSound();
    truckAnimation().setEnabled(false);
    tweens(*this).moveTo(
        *selectedTruck,
        {.to = truckFinalPos->transform().position(), .time = kDriveSeconds, .ease = "linear"});
    // This timer, not the tween's completion, leads on, so both must use kDriveSeconds: a shorter
    // timer would cut the drive off and a longer one would leave the truck standing.
    callLater(&WashingManager::showSettingsPanel, kDriveSeconds);
}

// Shows no panel: it raises the interstitial flag, ends the engine loop begun in MoveNowTruck()
// and changes to the selection scene.
void WashingManager::showSettingsPanel() {
    stage::raiseInterstitialFlag();
    stage::stop(stage::Channel::Loop1);
    changeScene(engine(), scenes::kSelection);
}

void WashingManager::PlayTruckMovingSound() {
    // Loop1 also carries the washing sound that the spray's finish() starts and the sponge's
    // finish() stops.
    stage::play(stage::Channel::Loop1, &SoundManager::gasTruckEngineSound);
}

void WashingManager::PlaySoundEngineStart() {
    stage::play(stage::Channel::Effect, &SoundManager::engineStartSound);
}

}  // namespace game
