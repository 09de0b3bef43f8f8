/*
 * Foams spots with two kinds of ray each frame: one from the nozzle, then one through each sample
 * point over the visible foam cloud. Both feed foam(), which whitens a spot, turns its collider
 * off and counts it. When the count reaches the manager's bubblesCounter, finish() swaps the spray
 * for the sponge and clears SelectedReference, and a true result tells onFrame to stop at once.
 */
#include "game/preparation/bubbles_spray_controller.h"

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/indicator_manager.h"
#include "game/effects/tool_drag.h"
#include "game/preparation/washing_manager.h"
#include "game/preparation/washing_nozzle.h"
#include "game/shell/stage_kit.h"

namespace game {

void BubblesSprayController::describe(engine::ScriptType<BubblesSprayController>& t) {
    t.field("CurrentlySelectedLayer", &BubblesSprayController::CurrentlySelectedLayer)
        .field("hit", &BubblesSprayController::hit)
        .field("Manager", &BubblesSprayController::Manager)
        .field("StartWorking", &BubblesSprayController::StartWorking)
        .field("bubblesCounter", &BubblesSprayController::bubblesCounter);
}

void BubblesSprayController::onStart() {
    // The counter is static and outlives the spray; a leftover count would put the equality test
    // in foam out of step.
    bubblesCounter = 0;
    Manager = findWashingManager(*this);
}

void BubblesSprayController::onFrame() {
    if (auto found = castFromNozzle(*this, *Manager, StartWorking, CurrentlySelectedLayer))
        if (foam(*found)) return;
    // The foam cloud the child sees: every spot under it is foamed too, each once.
    if (!StartWorking || !Manager->SelectedReference.get()) return;
    engine::SceneObject& spray = *Manager->SelectedReference;
    if (spray.childCount() <= WashingManager::kFoamChild) return;
    engine::SceneObject& cloud = spray.child(WashingManager::kFoamChild);
    if (!cloud.activeInHierarchy()) return;
    auto& physics = engine().module<engine::Physics3D>();
    for (const engine::Vec2 point : screenPointsOver(*this, cloud)) {
        auto found = physics.raycastFromCamera(point, CurrentlySelectedLayer);
        // finish has just turned the spots' colliders on again, so further points could foam and
        // count them a second time and switch off colliders the sponge needs.
        if (found && foam(*found)) return;
    }
}

bool BubblesSprayController::foam(const engine::RaycastHit& found) {
    if (!found.collider->enabled()) return false;  // foamed by another point this frame
    hit = found;
    hit.object->get<engine::SpriteRenderer>().color = {1, 1, 1, 1};
    hit.collider->setEnabled(false);
    // With a total of 12, the eleventh spot returns false and the twelfth finishes. A total above
    // the number of spots would not be reached, as a spot counts once.
    if (++bubblesCounter != Manager->bubblesCounter) return false;
    finish(*Manager->SelectedReference);
    return true;
}

void BubblesSprayController::finish(engine::SceneObject& spray) {
    WashingManager& m = *Manager;
    spray.child(WashingManager::kFoamChild).setActive(false);
    engine::SceneObject& sponge = *m.CuttingMachine2;
    sponge.setActive(true);
    IdleHint::clear(m.indicatorObject);
    stage::play(stage::Channel::Loop1, &SoundManager::washingMachineSound);
    IdleHint::aim(m.indicatorObject, &sponge);
    sponge.get<engine::BoxCollider>().setEnabled(true);
    stage::stop(stage::Channel::LoopEffect);
    sponge.get<engine::Animation>().setEnabled(true);
    // The colliders that foam turned off come back as triggers, which is how the sponge meets the
    // spots in its onTriggerEnter.
    for (std::size_t i = 0; i < m.bubblesParent->childCount(); ++i) {
        engine::SceneObject& spot = m.bubblesParent->child(i);
        auto& box = spot.get<engine::BoxCollider>();
        box.setEnabled(true);
        box.isTrigger = true;
        spot.get<engine::SpriteRenderer>().color = {1, 1, 1, 1};
    }
    spray.setActive(false);
    StartWorking = false;
    m.SelectedReference = nullptr;
}

}  // namespace game
