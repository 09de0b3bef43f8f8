/*
 * Starts an endless glide of child 0 when the component is enabled and ends it when disabled, so
 * other code controls the hint purely through the enabled state.
 */
#include "game/effects/indicator_manager.h"

#include "engine/core/describe.h"
#include "engine/tween/tween_system.h"
#include "game/services.h"

namespace game {

void IndicatorManager::describe(engine::ScriptType<IndicatorManager>& t) {
    t.field("finalPos", &IndicatorManager::finalPos);
}

void IndicatorManager::onEnable() {
    engine::SceneObject& figure = object().child(0);
    figure.setActive(true);
    // Each cycle starts again from where the figure stood when the tween began.
    tweens(*this).moveTo(figure, {.to = finalPos->transform().position(),
                                  .time = kGlideSeconds,
                                  .ease = "linear",
                                  .loop = engine::LoopMode::Loop});
}

void IndicatorManager::onDisable() {
    engine::SceneObject& figure = object().child(0);
    figure.setActive(false);
    tweens(*this).stop(figure, engine::TweenKind::Move);
    // Comes after the tween is stopped, since a running tween would move the figure again. Back at
    // local zero, the next enabling glides from the same rest point.
    figure.transform().setLocalPosition({0, 0, 0});
}

}  // namespace game
