/*
 * Matches a dragged part to a shadow and fixes it there. AssemblingManager calls setDragged at
 * pick-up and put-back, which lights or dims the shadows of that picture and sets StartWorking.
 * While it is set, onFrame casts a ray through the part's screen position and calls place as soon
 * as it meets a shadow of the same picture, without waiting for the release. place settles who
 * owns which shadow, counts the part on the manager and destroys it; the last one starts the
 * truck.
 */
#include "game/preparation/parts_placer_controller.h"

#include <utility>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "game/effects/indicator_manager.h"
#include "game/effects/tool_drag.h"
#include "game/preparation/assembling_manager.h"
#include "game/shell/stage_kit.h"

namespace game {

namespace {

/// The part's identity: the name of the picture of its child 0.
const std::string& partName(const engine::SceneObject& part) {
    return engine::spriteName(part.child(0).get<engine::Image>().sprite);
}

void setAlpha(engine::SceneObject& o, float alpha) {
    o.get<engine::Image>().color = {1, 1, 1, alpha};
}

}  // namespace

void PartsPlacerController::describe(engine::ScriptType<PartsPlacerController>& t) {
    t.field("CurrentlySelectedLayer", &PartsPlacerController::CurrentlySelectedLayer)
        .field("respectiveShadow", &PartsPlacerController::respectiveShadow)
        .field("hit", &PartsPlacerController::hit)
        .field("Manager", &PartsPlacerController::Manager)
        .field("StartWorking", &PartsPlacerController::StartWorking);
}

void PartsPlacerController::onStart() {
    engine::SceneObject* manager = engine().findWithTag("Manager");
    Manager = manager ? manager->find<AssemblingManager>() : nullptr;
}

// The collider follows the light, so a dimmed shadow is out of the ray's reach.
void PartsPlacerController::lightShadow(engine::SpriteRenderer& shadow, bool lit) {
    shadow.color = lit ? kShadowLit : kShadowRest;
    shadow.object().get<engine::BoxCollider>().setEnabled(lit);
}

// Collects the other tray parts with this one's picture. Placed parts are gone or marked for
// destruction, so their filled shadows stay out of the list. With three wheels left and one
// dragged, it holds the other two.
std::vector<PartsPlacerController*> PartsPlacerController::lookAlikes() const {
    std::vector<PartsPlacerController*> out;
    if (!Manager.get() || !Manager->grid.get()) return out;
    const std::string& name = partName(object());
    for (engine::SceneObject* part : Manager->grid->children()) {
        if (part == &object() || part->markedForDestroy()) continue;
        auto* placer = part->find<PartsPlacerController>();
        if (placer && placer->respectiveShadow.get() && partName(*part) == name)
            out.push_back(placer);
    }
    return out;
}

// While dragged, child 1 shows and the part's own image and child 2 turn transparent; at rest it
// is the other way round. Look-alikes' shadows light up too, since the part may land on one of
// them.
void PartsPlacerController::setDragged(bool dragged) {
    StartWorking = dragged;
    lightShadow(*respectiveShadow, dragged);
    for (PartsPlacerController* twin : lookAlikes())
        lightShadow(*twin->respectiveShadow, dragged);
    engine::SceneObject& part = object();
    setAlpha(part, dragged ? 0 : 1);
    setAlpha(part.child(1), dragged ? 1 : 0);
    setAlpha(part.child(2), dragged ? 0 : 1);
}

void PartsPlacerController::onFrame() {
    if (!StartWorking) return;
    engine::SceneObject* selected = Manager->SelectedReference.get();
    if (!selected) return;

    const engine::Camera* camera = engine::Camera::main(engine());
    if (!camera) return;
    // The ray goes through the part's own position, not the finger's, which can differ by the grab
    // offset.
    const engine::Vec3 screen = camera->worldToScreenPoint(selected->transform().position());
    auto found = engine().module<engine::Physics3D>().raycastFromCamera({screen.x, screen.y},
                                                                        CurrentlySelectedLayer);
    if (!found) return;
    hit = *found;
    engine::SceneObject& shadow = *hit.object;
    if (engine::spriteName(shadow.get<engine::SpriteRenderer>().sprite) != partName(*selected))
        return;
    place(*selected, shadow);
}

void PartsPlacerController::place(engine::SceneObject& selected, engine::SceneObject& shadow) {
    AssemblingManager& m = *Manager;
    // On a look-alike's shadow, this part takes that one's place: the look-alike goes to the
    // shadow this part leaves free, with its hint pointing there. Every free shadow of the
    // picture then goes back to rest.
    engine::SpriteRenderer* landed = &shadow.get<engine::SpriteRenderer>();
    const std::vector<PartsPlacerController*> twins = lookAlikes();
    // Say wheels A and B own shadows 1 and 2, and A lands on 2: the swap leaves A with 2 and B
    // with 1, and the loop after it dims 1. Without the swap B would still claim the filled
    // shadow.
    if (landed != respectiveShadow.get()) {
        for (PartsPlacerController* twin : twins) {
            if (twin->respectiveShadow.get() != landed) continue;
            std::swap(twin->respectiveShadow, respectiveShadow);
            auto* ours = selected.find<IndicatorManager>();
            auto* theirs = twin->object().find<IndicatorManager>();
            if (ours && theirs) std::swap(ours->finalPos, theirs->finalPos);
            break;
        }
    }
    for (PartsPlacerController* twin : twins)
        lightShadow(*twin->respectiveShadow, false);
    stage::cheer();
    if (!m.hitParticles.empty()) {
        const int pick = engine().random().range(0, static_cast<int>(m.hitParticles.size()));
        engine::ParticleEffect& burst = *m.hitParticles[static_cast<std::size_t>(pick)];
        burst.object().transform().setPosition(shadow.transform().position());
        burst.play();
    }
    ++m.counterIncrement;
    shadow.get<engine::SpriteRenderer>().color = kPlaced;
    StartWorking = false;
    // A filled shadow must not be hit again, or the next look-alike could land on it.
    hit.collider->setEnabled(false);
    if (m.counterIncrement == m.trucksPartCounter) {
        for (auto& piece : m.extraParts)
            piece->color = kPlaced;
        m.MoveTruck();
    }
    IdleHint::clear(m.indicatorObject);
    // The part left the tray at pick-up, so chooseHintTarget counts only what is left; after the
    // last part it finds an empty tray and the hint stays cleared. SelectedReference is emptied so
    // that the drag lets go of the destroyed part.
    engine().destroy(selected);
    m.chooseHintTarget();
    m.SelectedReference = nullptr;
}

}  // namespace game
