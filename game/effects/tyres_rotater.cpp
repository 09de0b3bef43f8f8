/*
 * Adds a fixed turn on each physics step, unscaled by step length, so the spin rate follows the
 * step rate.
 */
#include "game/effects/tyres_rotater.h"

#include "engine/core/describe.h"

namespace game {

void TyresRotater::describe(engine::ScriptType<TyresRotater>& t) {
    t.field("speed", &TyresRotater::speed);
}

void TyresRotater::onPhysicsStep() {
    object().transform().rotate({0, 0, speed});
}

}  // namespace game
