/*
 * Turns the hammer's contact into the arm pose that HydrolicHammerManager waits for. The manager
 * is never told of the contact directly; its onFrame finds both parts at zero.
 */
#include "game/work/hydrolic_hammer_trigger.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider_2d.h"
#include "game/work/hydrolic_hammer_manager.h"

namespace game {

void HydrolicHammerTrigger::describe(engine::ScriptType<HydrolicHammerTrigger>& t) {
    t.field("calledOnce", &HydrolicHammerTrigger::calledOnce)
        .field("manager", &HydrolicHammerTrigger::manager);
}

void HydrolicHammerTrigger::onStart() {
    manager = engine().findObjectOfType<HydrolicHammerManager>();
    calledOnce = false;
}

void HydrolicHammerTrigger::onTriggerEnter2D(engine::Component& /*otherCollider*/) {
    if (calledOnce) return;
    // The turns have to end before the angles are set, or a running tween would move the parts
    // away from zero again.
    manager->stopRotationPart1();
    manager->stopRotationPart2();
    object().get<engine::BoxCollider2D>().setEnabled(false);
    engine::SceneObject& armPart1 = *object().parent();
    armPart1.transform().setLocalEulerAngles({0, 0, 0});
    armPart1.parent()->transform().setLocalEulerAngles({0, 0, 0});
    calledOnce = true;
}

}  // namespace game
