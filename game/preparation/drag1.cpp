/*
 * Moves the sponge along a bounded horizontal track and counts its contacts with the foam spots.
 * Pointer events move it through slide(), while onTriggerEnter advances bubblesCounter, which
 * decides the pass, the fade and the end. With a total of N, contact N re-arms the colliders for
 * the second pass and contact 2N calls finish(), which retires the sponge and brings in the
 * shower. The hint target belongs to WashingManager and is shared with the other tools.
 */
#include "game/preparation/drag1.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/indicator_manager.h"
#include "game/effects/tool_drag.h"
#include "game/preparation/washing_manager.h"
#include "game/preparation/washing_nozzle.h"
#include "game/services.h"
#include "game/shell/stage_kit.h"

namespace game {

void Drag1::describe(engine::ScriptType<Drag1>& t) {
    t.field("offset", &Drag1::offset)
        .field("Manager", &Drag1::Manager)
        .field("bubblesCounter", &Drag1::bubblesCounter);
}

// With from (0, 1, -1), wanted x 5 and markers at -2 and 3, the goal is x 3; at 1/60 s the step is
// 2.4 / 60 = 0.04, so the result is x 0.04. A difference in depth counts towards the distance too.
engine::Vec3 Drag1::slide(engine::Vec3 from, engine::Vec3 wanted, float markerA, float markerB,
                          float seconds) {
    const float x = std::clamp(wanted.x, std::min(markerA, markerB), std::max(markerA, markerB));
    const engine::Vec3 goal{x, from.y, kTrackDepth};
    const engine::Vec3 d = goal - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = kMaxSpeed * std::max(seconds, 0.0f);
    // Also covers a zero distance, since step is never negative, so the division below cannot be
    // by zero.
    if (length <= step) return goal;
    return from + d * (step / length);
}

void Drag1::onStart() {
    Manager = findWashingManager(*this);
}

void Drag1::onPointerDown(const engine::PointerEvent& e) {
    engine::SceneObject& sponge = object();
    offset = sponge.transform().position() - e.worldPosition;
    sponge.child(0).setActive(false);
    sponge.get<IndicatorManager>().setEnabled(false);
    Manager->indicatorObject = nullptr;
    stage::play(stage::Channel::LoopEffect1, &SoundManager::spongeSound);
}

void Drag1::onPointerDrag(const engine::PointerEvent& e) {
    engine::Transform& t = object().transform();
    t.setPosition(slide(t.position(), e.worldPosition + offset,
                        Manager->mini1->transform().position().x,
                        Manager->max1->transform().position().x, time().deltaTime()));
}

void Drag1::onPointerUp(const engine::PointerEvent&) {
    WashingManager& m = *Manager;
    stage::stop(stage::Channel::LoopEffect1);
    if (bubblesCounter < 2 * m.bubblesCounter) {
        IdleHint::aim(m.indicatorObject, &object());
        m.handAimCounter = 0;
    } else {
        // Drag events may have moved the sponge since finish() parked it, so the release parks it
        // again.
        object().transform().setPosition(m.mini1->transform().position());
    }
    const engine::SceneObject* target = m.indicatorObject.get();
    log().info(target ? target->name() : std::string("null"));
}

void Drag1::onTriggerEnter(engine::Component& other) {
    WashingManager& m = *Manager;
    const int n = m.bubblesCounter;
    if (bubblesCounter >= 2 * n) return;  // parked: scrubbing is over
    const int k = ++bubblesCounter;
    // Off until the pass ends, so rubbing back and forth over a spot counts it once. The manager's
    // total must equal the number of spots: with fewer spots the count would stall before N.
    other.setEnabled(false);
    if (auto* picture = other.object().find<engine::SpriteRenderer>())
        picture->color = {1, 1, 1, k <= n ? kFirstScrub : kSecondScrub};
    if (k == n) {
        for (std::size_t i = 0; i < m.bubblesParent->childCount(); ++i)
            m.bubblesParent->child(i).get<engine::BoxCollider>().setEnabled(true);
        // The second pass runs back along the track: the hint now points to its start.
        object().get<IndicatorManager>().finalPos = m.mini1.get();
    }
    if (k == 2 * n) finish();
}

void Drag1::finish() {
    WashingManager& m = *Manager;
    engine::SceneObject& sponge = object();
    stage::stop(stage::Channel::Loop1);
    stage::stop(stage::Channel::LoopEffect1);
    sponge.get<engine::BoxCollider>().setEnabled(false);
    engine().destroy(sponge.get<engine::Animation>());
    setEnabled(false);
    sponge.transform().setPosition(m.mini1->transform().position());
    IdleHint::clear(m.indicatorObject);
    IdleHint::aim(m.indicatorObject, &*m.shower);
    for (std::size_t i = 0; i < m.bubblesParent->childCount(); ++i) {
        // Drops the trigger mode set by the spray's finish() and turns back on the colliders that
        // the second pass switched off.
        auto& box = m.bubblesParent->child(i).get<engine::BoxCollider>();
        box.setEnabled(true);
        box.isTrigger = false;
    }
    m.shower->setActive(true);
}

}  // namespace game
