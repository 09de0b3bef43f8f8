/*
 * Turns trigger entries into house damage and, at the breaking hit, into the end of the game. The
 * house, cracks, arrows and panels belong to the manager, which is looked up at start and must
 * exist before the first hit. Delayed calls end the shaking and bring up the win panel.
 */
#include "game/minigames/ball_trigger_enter.h"

#include <algorithm>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/viberator.h"
#include "game/minigames/mini_game2_manager.h"
#include "game/shell/stage_kit.h"

namespace game {

using stage::Channel;

void BallTriggerEnter::describe(engine::ScriptType<BallTriggerEnter>& t) {
    t.field("manager", &BallTriggerEnter::manager)
        .field("hitCounter", &BallTriggerEnter::hitCounter)
        .method("DisableHouseParts", &BallTriggerEnter::DisableHouseParts)
        .method("showWinPanel", &BallTriggerEnter::showWinPanel);
}

void BallTriggerEnter::onStart() {
    manager = engine().findObjectOfType<MiniGame2Manager>();
}

void BallTriggerEnter::onTriggerEnter2D(engine::Component& /*otherCollider*/) {
    // Whatever enters counts: the scene keeps everything but the house out of the ball's reach.
    MiniGame2Manager& m = *manager;
    stage::play(Channel::Effect, &SoundManager::bombSound);
    m.hitPs->play();
    shakeHouse(true);
    callLater(&BallTriggerEnter::DisableHouseParts, kShakeSeconds);
    // The count sets the crack opacity: hit 3 gives 3 / 10 = 0.3, hit 10 gives 1, and hit 12 would
    // give 1.2 but is capped at 1.
    ++hitCounter;
    // Past the tenth hit the cracks stay fully dark.
    const float alpha = std::min(1.0f, static_cast<float>(hitCounter) / kHitsToBreak);
    for (auto& crack : m.houseCracks)
        crack->color = {1, 1, 1, alpha};
    // Testing for equality lets the ending run once: an eleventh hit still booms and shakes but
    // schedules no second win panel.
    if (hitCounter != kHitsToBreak) return;
    stage::stop(Channel::Loop1);
    m.fowardButton->setActive(false);
    m.backButton->setActive(false);
    // The arrows have just been hidden, so the hook is stopped here rather than left to wait for a
    // release.
    m.StopMotion();
    m.house->setActive(false);
    m.brokenHouse->setActive(true);
    shakeHouse(false);
    callLater(&BallTriggerEnter::showWinPanel, kWinPanelDelay);
}

void BallTriggerEnter::DisableHouseParts() {
    shakeHouse(false);
}

void BallTriggerEnter::showWinPanel() {
    stage::cheer();
    manager->winPanel->setActive(true);
    engine().clock().setTimeScale(0);
}

// Enabling a part starts its shake; disabling it stops the shake and sets the part upright,
// through Viberator's own handlers.
void BallTriggerEnter::shakeHouse(bool on) {
    for (auto& part : manager->houseParts)
        part->setEnabled(on);
}

}  // namespace game
