/*
 * Drives the hook from two held arrows. A press only sets a flag, and the physics step turns the
 * flags into velocity; a release clears both flags and parks the hook. The method names run
 * against the motion: MoveBackWithVelocity belongs to fowardButton and moves towards positive x,
 * MoveFowardWithVelocity to backButton and negative x. The ball's hit handler also reads these
 * objects and calls StopMotion at the end.
 */
#include "game/minigames/mini_game2_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "game/effects/viberator.h"
#include "game/shell/stage_kit.h"

namespace game {

using stage::Channel;

void MiniGame2Manager::describe(engine::ScriptType<MiniGame2Manager>& t) {
    t.field("winPanel", &MiniGame2Manager::winPanel)
        .field("hand1", &MiniGame2Manager::hand1)
        .field("blackLayer", &MiniGame2Manager::blackLayer)
        .field("backButton", &MiniGame2Manager::backButton)
        .field("fowardButton", &MiniGame2Manager::fowardButton)
        .field("house", &MiniGame2Manager::house)
        .field("brokenHouse", &MiniGame2Manager::brokenHouse)
        .field("hitPs", &MiniGame2Manager::hitPs)
        .field("houseCracks", &MiniGame2Manager::houseCracks)
        .field("houseParts", &MiniGame2Manager::houseParts)
        .field("hook", &MiniGame2Manager::hook)
        .field("isBackMoving", &MiniGame2Manager::isBackMoving)
        .field("isFowardMoving", &MiniGame2Manager::isFowardMoving)
        .field("fowardClickedOnce", &MiniGame2Manager::fowardClickedOnce)
        .method("MoveBackWithVelocity", &MiniGame2Manager::MoveBackWithVelocity)
        .method("MoveFowardWithVelocity", &MiniGame2Manager::MoveFowardWithVelocity)
        .method("StopMotion", &MiniGame2Manager::StopMotion)
        .method("loadSelectedScene", &MiniGame2Manager::loadSelectedScene);
}

// Both motion flags are cleared whatever values the scene gave them, so the hook stays still until
// a press.
void MiniGame2Manager::onStart() {
    isBackMoving = false;
    isFowardMoving = false;
}

void MiniGame2Manager::MoveBackWithVelocity() {
    stage::play(Channel::Loop1, &SoundManager::craneSound);
    // The forward arrow is drawn negated, so its pressed scale is -0.7; a positive value would
    // flip the picture.
    const float s = -kPressedScale;
    fowardButton->transform().setLocalScale({s, s, s});
    // This block runs on the first press only. Until then the back arrow takes no hits, which
    // makes the forward arrow the one that ends the hint.
    if (!fowardClickedOnce) {
        hand1->setActive(false);
        blackLayer->setActive(false);
        backButton->get<engine::Graphic>().raycastTarget = true;
        fowardClickedOnce = true;
    }
    isBackMoving = true;
}

void MiniGame2Manager::MoveFowardWithVelocity() {
    stage::play(Channel::Loop1, &SoundManager::craneSound);
    const float s = kPressedScale;
    backButton->transform().setLocalScale({s, s, s});
    isFowardMoving = true;
}

void MiniGame2Manager::StopMotion() {
    stage::stop(Channel::Loop1);
    const float s = kReleasedScale;
    fowardButton->transform().setLocalScale({-s, -s, -s});
    backButton->transform().setLocalScale({s, s, s});
    // Both flags go, so letting go of one arrow also ends the motion of the other until it is
    // pressed again. If a flag stayed set, the next physics step would make the hook move once
    // more.
    isBackMoving = false;
    isFowardMoving = false;
    hook->velocity = {0, 0};
    // A kinematic body does not react to forces, so the swinging ball cannot drag the parked hook
    // along.
    hook->bodyType = engine::RigidbodyType2D::Kinematic;
}

void MiniGame2Manager::onPhysicsStep() {
    // Set again on every step, so the hook keeps its speed whatever the ball pulls; with both
    // arrows held the second one wins.
    if (isBackMoving) {
        // StopMotion leaves the body kinematic, so it is made dynamic again before it is given
        // speed.
        hook->bodyType = engine::RigidbodyType2D::Dynamic;
        hook->velocity = {kHookSpeed, 0};
    }
    if (isFowardMoving) {
        hook->bodyType = engine::RigidbodyType2D::Dynamic;
        // With both flags set, the velocity becomes 2 above and then -2 here, so the hook moves
        // left.
        hook->velocity = {-kHookSpeed, 0};
    }
}

void MiniGame2Manager::loadSelectedScene(std::string sceneName) {
    stage::leaveTo(engine(), sceneName);
}

}  // namespace game
