// The hold-to-drive pieces that the work scenes share. A drive button shows a press by a smaller
// scale and returns on release; while the truck drives it shakes and its wheels spin; a drive is a
// linear move at 3 units a second to the world position an end marker has when the drive starts;
// and the truck stands on a marker when the two positions are the same by the arrival test. Each
// scene's manager calls these pieces in its own order:
//
//     drive::look(*fowardButton, -0.7f);                 // pressed (a forward button is negated)
//     drive::shake(*truck, true);
//     drive::driveTo(*this, *truck, *fowardPos);         // optional arrival step as a 4th argument
//     drive::spinWheels(*truck, kWheels, drive::kForwardSpin);   // kWheels: see Wheels
//     ...
//     drive::look(*fowardButton, -0.83f);                // released
//     drive::shake(*truck, false);
//     drive::halt(*this, *truck);                        // stops where it stands, no arrival step
//     drive::stopWheels(*truck, kWheels);
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "engine/core/math.h"
#include "engine/tween/tween_system.h"

namespace engine {
class SceneObject;
class Script;
}  // namespace engine

namespace game::drive {

/// World units a second of every drive.
inline constexpr float kSpeed = 3;
/// Wheel spinner speed (degrees a physics step) while driving forward, to the right.
inline constexpr float kForwardSpin = -5;
/// Wheel spinner speed while driving backward, to the left.
inline constexpr float kBackwardSpin = 5;

/// Wheels named by index paths below the truck: "3" is child 3, "1/0" child 0 of child 1. A
/// scene keeps its list in an array: `constexpr std::string_view kWheels[] = {"3", "4", "5"};`.
using Wheels = std::span<const std::string_view>;

/// A button's look: local scale `scale` on all three axes. A forward button is drawn at the
/// negated figure (-0.7 pressed, -0.83 released), which turns its arrow by 180 degrees.
void look(engine::SceneObject& button, float scale);

/// Enables the truck's ViberateObj (a looping shake) or disables it (the shake stops and the
/// truck's local rotation goes back to zero).
void shake(engine::SceneObject& truck, bool on);

/// Enables each wheel's TyresRotater and sets its `speed` (kForwardSpin or kBackwardSpin).
void spinWheels(engine::SceneObject& truck, Wheels wheels, float speed);
/// The spinner speed that rolls the wheels the way the truck goes from where it stands to `to`:
/// kForwardSpin to the right and kBackwardSpin to the left for a truck drawn facing right, the
/// other way round for a mirrored one. The drive-offs that move a truck by themselves use it, so
/// the wheels never spin against the road.
float rollingSpin(const engine::SceneObject& truck, engine::Vec3 to);
/// Disables each wheel's TyresRotater; the wheels keep the angle they got to.
void stopWheels(engine::SceneObject& truck, Wheels wheels);

/// Starts a linear speed-based move of `truck` towards the world position `marker` has now, at
/// kSpeed, replacing a drive already running. `onArrive` runs once when the truck gets there
/// (never when the drive is halted); it runs in `owner`'s guard and is dropped with it.
engine::TweenHandle driveTo(engine::Script& owner, engine::SceneObject& truck,
                            const engine::SceneObject& marker, std::function<void()> onArrive = {});
/// Cancels the truck's speed-based tweens: it stays where it stands, no arrival step runs.
void halt(engine::Script& owner, engine::SceneObject& truck);

/// The arrival test: the truck's world position and the marker's are the same (squared
/// distance below 1e-10). A drive ends exactly on its target, so a truck that arrived passes.
bool standsOn(const engine::SceneObject& truck, const engine::SceneObject& marker);

}  // namespace game::drive
