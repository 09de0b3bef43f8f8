/*
 * Holds the look and the motion of the joystick separately, so a manager pairs press with turnArm
 * and release with stopArm.
 */
#include "game/work/joystick.h"

#include "engine/core/scene_object.h"
#include "engine/core/script.h"
#include "game/services.h"

namespace game::joystick {

void press(engine::SceneObject& arrow) {
    arrow.transform().setLocalScale({kPressedLook, kPressedLook, kPressedLook});
}

void release(engine::SceneObject& stick, std::initializer_list<std::size_t> arrows) {
    for (std::size_t index : arrows)
        stick.child(index).transform().setLocalScale({kReleasedLook, kReleasedLook, kReleasedLook});
}

// The speed is fixed, so the time depends on the angle left: from 10 to 25 degrees takes 1.5 s.
engine::TweenHandle turnArm(engine::Script& owner, engine::SceneObject& part, float targetZ,
                            engine::AnglePath path) {
    return tweens(owner).rotateLocalAtSpeed(part, {.to = {0, 0, targetZ},
                                                   .speed = kArmSpeed,
                                                   .path = path,
                                                   .ease = "linear",
                                                   .owner = engine::Ref<engine::Component>(owner)});
}

void stopArm(engine::Script& owner, engine::SceneObject& part) {
    // Cancels every tween on the part, so any other tween attached to it would end too.
    tweens(owner).cancelAll(part);
}

}  // namespace game::joystick
