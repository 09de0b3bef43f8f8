/*
 * Starts a looping rotation shake on enable and ends it on disable. Both scripts share one stop
 * routine, so switching the component on and off is the whole control.
 */
#include "game/effects/viberator.h"

#include "engine/core/describe.h"
#include "engine/tween/tween_system.h"
#include "game/services.h"

namespace game {
namespace {

// The tween is stopped before the rotation is reset; in the other order a shake still running
// could tilt the object again.
void stopShaking(engine::Script& s) {
    tweens(s).stop(s.object(), engine::TweenKind::Shake);
    s.object().transform().setLocalEulerAngles({0, 0, 0});
}

}  // namespace

void Viberator::describe(engine::ScriptType<Viberator>& t) {
    t.field("time", &Viberator::time).field("ammount", &Viberator::ammount);
}

void Viberator::onEnable() {
    tweens(*this).shakeRotation(
        object(), {.amount = {0, 0, ammount}, .time = time, .loop = engine::LoopMode::PingPong});
}

void Viberator::onDisable() {
    stopShaking(*this);
}

void ViberateObj::onEnable() {
    tweens(*this).shakeRotation(
        object(), {.amount = {0, 0, kDegrees}, .time = kSeconds, .loop = engine::LoopMode::Loop});
}

void ViberateObj::onDisable() {
    stopShaking(*this);
}

}  // namespace game
