/*
 * Marks a touched lane piece as rolled. It relies on RoadRollerManager having switched the piece's
 * collider on and its mask off beforehand.
 */
#include "game/work/roller_trigger_enter.h"

#include "engine/core/describe.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite_mask.h"

namespace game {

void RollerTriggerEnter::describe(engine::ScriptType<RollerTriggerEnter>&) {}

void RollerTriggerEnter::onTriggerEnter(engine::Component& otherCollider) {
    log().info("TriggerEntered");
    otherCollider.object().get<engine::SpriteMask>().setEnabled(true);
    otherCollider.setEnabled(false);
}

}  // namespace game
