/*
 * Handles a missed tile: it corrects the manager's count, freezes the crane and later ends the
 * game. The manager is looked up at start and used by both later steps.
 */
#include "game/minigames/trigger_enter_house.h"

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace game {

void TriggerEnterHouse::describe(engine::ScriptType<TriggerEnterHouse>& t) {
    t.field("manager", &TriggerEnterHouse::manager)
        .method("StopTime", &TriggerEnterHouse::StopTime);
}

void TriggerEnterHouse::onStart() {
    manager = engine().findObjectOfType<MiniGame1Manager>();
}

void TriggerEnterHouse::onTriggerEnter(engine::Component& /*otherCollider*/) {
    // Every entry counts, whatever enters: a tile that lands here was a miss.
    manager->tilesCounter -= 1;
    // The swing animation sits on the hook's parent, so disabling it stops the hook and the tiles
    // on it together.
    manager->hook->parent()->get<engine::Animation>().setEnabled(false);
    callLater(&TriggerEnterHouse::StopTime, kGameOverDelay);
}

void TriggerEnterHouse::StopTime() {
    manager->gameOverPanel->setActive(true);
    engine().clock().setTimeScale(0);
}

}  // namespace game
