/*
 * Moves tray parts in and out of the drag and, once the truck is complete, runs its departure.
 * Each frame advances the idle hint, then ToolDrag::step, which works on SelectedReference,
 * initialPos and grabOffset; its events lead to pickUp and putBack. A correct drop ends in
 * PartsPlacerController instead, which counts the part, clears SelectedReference and calls
 * MoveTruck on the last one. From there delayed calls chain the sounds, the drive and the scene
 * change.
 */
#include "game/preparation/assembling_manager.h"

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "game/effects/tool_drag.h"
#include "game/preparation/parts_placer_controller.h"
#include "game/services.h"
#include "game/shell/stage_kit.h"

namespace game {

namespace {
/// The name the tray object carries; a part whose parent has it lies in the tray.
constexpr std::string_view kTrayName = "Grid";
}  // namespace

void AssemblingManager::describe(engine::ScriptType<AssemblingManager>& t) {
    t.field("grid", &AssemblingManager::grid)
        .field("canvas", &AssemblingManager::canvas)
        .field("selectedTruck", &AssemblingManager::selectedTruck)
        .field("truckFinalPos", &AssemblingManager::truckFinalPos)
        .field("extraParts", &AssemblingManager::extraParts)
        .field("hitParticles", &AssemblingManager::hitParticles)
        .field("trucksPartCounter", &AssemblingManager::trucksPartCounter)
        .field("counterIncrement", &AssemblingManager::counterIncrement)
        .field("SelectedReference", &AssemblingManager::SelectedReference)
        .field("initialPos", &AssemblingManager::initialPos)
        .field("indexOfGrid", &AssemblingManager::indexOfGrid)
        .field("handAimCounter", &AssemblingManager::handAimCounter)
        .field("indicatorObject", &AssemblingManager::indicatorObject)
        .method("MoveTruck", &AssemblingManager::MoveTruck)
        .method("ShowInt", &AssemblingManager::ShowInt)
        .method("MoveNowTruck", &AssemblingManager::MoveNowTruck)
        .method("PlaySoundEngineStart", &AssemblingManager::PlaySoundEngineStart)
        .method("PlayTruckMovingSound", &AssemblingManager::PlayTruckMovingSound)
        .method("loadNextScene", &AssemblingManager::loadNextScene);
}

void AssemblingManager::onStart() {
    stage::consumeInterstitial(*this);
    chooseHintTarget();
}

void AssemblingManager::ShowInt() {
    log().info("Show Int......");
    stage::showInterstitial();
}

void AssemblingManager::chooseHintTarget() {
    const std::size_t c = grid->childCount();
    if (c == 0) return;
    // A single part needs its own case: (1 + 1) / 2 gives index 1, past the end. From two parts on
    // the result fits: 2 gives 1, 3 gives 2, 5 gives 3.
    const std::size_t index = c == 1 ? 0 : (c + 1) / 2;  // ceil(c / 2)
    IdleHint::aim(indicatorObject, &grid->child(index));
}

void AssemblingManager::onFrame() {
    if (IdleHint::tick(indicatorObject, handAimCounter, time().deltaTime()))
        log().info("Indicator Turned On");

    const ToolDrag::Frame frame = ToolDrag::step(*this, SelectedReference, initialPos, grabOffset);
    if (frame.event == ToolDrag::Event::PickedUp) pickUp(*frame.tool);
    if (frame.event == ToolDrag::Event::PutBack) putBack(*frame.tool);
}

// setDragged lights the shadows this part may land on, and the hint is cleared because the child
// has begun to act.
void AssemblingManager::pickUp(engine::SceneObject& part) {
    engine::SceneObject* tray = part.parent();
    if (tray && tray->name() == kTrayName) {
        part.get<PartsPlacerController>().setDragged(true);
        part.child(0).setActive(false);
        IdleHint::clear(indicatorObject);
    }
    // The index has to be read before the reparenting; afterwards it would count siblings under
    // the canvas.
    indexOfGrid = part.siblingIndex();
    part.setParent(&*canvas);
}

void AssemblingManager::putBack(engine::SceneObject& part) {
    // The shared drag has already put it back where it was picked up; the tray keeps that.
    part.setParent(&*grid);
    // The slot counts among the tray's children, so it is set only once the part is back under
    // grid. The order matters to chooseHintTarget, which picks by index.
    part.setSiblingIndex(indexOfGrid);
    if (part.parent()->name() == kTrayName) {
        part.get<PartsPlacerController>().setDragged(false);
        chooseHintTarget();
    }
}

engine::Animation& AssemblingManager::truckAnimation() const {
    engine::SceneObject* holder = selectedTruck->parent();
    if (!holder)
        throw engine::MissingReference("selectedTruck '" + selectedTruck->path() +
                                       "' has no parent to carry its animation");
    return holder->get<engine::Animation>();
}

// Timeline from this call: idle animation at once, engine start at 0.5 s, driving loop at 0.5 + 1
// = 1.5 s, drive at 6 s, scene change at 6 + 5 = 11 s.
void AssemblingManager::MoveTruck() {
    callLater(&AssemblingManager::MoveNowTruck, kDriveDelay);
    callLater(&AssemblingManager::PlaySoundEngineStart, kEngineStartDelay);
    truckAnimation().setEnabled(true);
}

void AssemblingManager::PlaySoundEngineStart() {
    stage::play(stage::Channel::Effect, &SoundManager::engineStartSound);
    callLater(&AssemblingManager::PlayTruckMovingSound, kMovingSoundDelay);
}

void AssemblingManager::PlayTruckMovingSound() {
    stage::play(stage::Channel::Loop1, &SoundManager::gasTruckEngineSound);
}

void AssemblingManager::MoveNowTruck() {
    // The animation belongs to the truck's parent, so it stops before the tween begins; a parent
    // still moving would shift the truck on its way to the world position.
    truckAnimation().setEnabled(false);
    tweens(*this).moveTo(
        *selectedTruck,
        {.to = truckFinalPos->transform().position(), .time = kDriveSeconds, .ease = "linear"});
    // Shares kDriveSeconds with the tween, so the scene changes as the truck arrives.
    callLater(&AssemblingManager::loadNextScene, kDriveSeconds);
}

void AssemblingManager::loadNextScene() {
    if (auto next = nextStage(kAssemblingToRefuelling, engine().activeSceneName()))
        changeScene(engine(), *next);
    else  // not one of the five: the stored target stays as it was
        engine().loadScene(scenes::kLoading);
}

}  // namespace game
