// The four-arrow joystick that moves a truck's two-part arm. Holding an arrow turns one arm part
// about its joint at 10 degrees a second towards that arrow's end angle; letting go stops it where
// it got to. The joystick is a UI element with four arrow buttons (each an Image and an EventRelay
// whose press and release the scene binds to its manager) on a round pad; each scene keeps its
// own child order, which its manager names.
//
// Art, 100 px per unit at the reference 1920x1080 screen, all in sprites/common/:
//   "common/joystick_pad"    540x540, the round base with the groove and the knob in the middle;
//   "common/joystick_up", "common/joystick_down", "common/joystick_left", "common/joystick_right"
//                            160x160 round arrow buttons, placed 180 px from the pad's centre.
//
// A manager calls the pieces like this:
//
//     joystick::press(joyStick->child(kUpArrow));                        // pressed look
//     joystick::turnArm(*this, armPart1, 25, engine::AnglePath::PlainDifference);
//     ...
//     joystick::release(*joyStick, {kDownArrow, kUpArrow});              // released look
//     joystick::stopArm(*this, armPart1);                                // stays where it got to
#pragma once

#include <cstddef>
#include <initializer_list>

#include "engine/tween/tween_system.h"

namespace engine {
class SceneObject;
class Script;
}  // namespace engine

namespace game::joystick {

/// Degrees a second of every arm turn.
inline constexpr float kArmSpeed = 10;
/// Local scale of a held arrow on all axes.
inline constexpr float kPressedLook = 0.85f;
/// Local scale of an arrow let go.
inline constexpr float kReleasedLook = 1;

/// Gives a held arrow its pressed look.
void press(engine::SceneObject& arrow);
/// Gives the joystick's children `arrows` (by index) their released look.
void release(engine::SceneObject& stick, std::initializer_list<std::size_t> arrows);

/// Starts a linear turn of `part`'s local angles to (0, 0, `targetZ`) at kArmSpeed along `path`,
/// replacing a turn already running on it; it runs until it arrives or is stopped. Owned by
/// `owner`: it is dropped with it.
engine::TweenHandle turnArm(engine::Script& owner, engine::SceneObject& part, float targetZ,
                            engine::AnglePath path);
/// Stops `part`'s turn: the part stays at the angle it reached.
void stopArm(engine::Script& owner, engine::SceneObject& part);

}  // namespace game::joystick
