// The drag and the idle hint that the building, washing and tree-cutting scenes share.
//
// Tool drag: a UI tool or part tagged "SelectAble" (with a Canvas of its own) is picked up on the
// frame the primary pointer goes down on it: its world position is remembered and its canvas
// goes to sorting order 101, over everything. While the pointer is held it follows the finger
// (linear interpolation towards the pointer's world point at the tool's own depth, factor frame
// time x 10, capped at 1), or, for a scene that asks for it, stays under the finger at the point
// that was pressed. On the frame the pointer goes up, if it is still held, its canvas goes
// to sorting order 20 and it goes back to where it was picked up. The scene adds its own steps
// after each of these, from what `ToolDrag::step` returns:
//
//     const auto frame = ToolDrag::step(*this, SelectedReference, initialPos);
//     if (frame.event == ToolDrag::Event::PickedUp) { ...light the tool, IdleHint::clear... }
//     if (frame.event == ToolDrag::Event::PutBack) { ...IdleHint::aim(indicatorObject, tool)... }
//
// A scene that finishes a tool while it is held (a part placed, a phase done) simply clears the
// held reference; the release then finds nothing and does nothing.
//
// Idle hint: the scene keeps a hint target (an object with an IndicatorManager, or none) and a
// float counter. Each frame `IdleHint::tick` adds the frame time while there is a target and turns
// the target's hint on while the counter's whole part is 3; without a target the counter is 0.
// Picking a tool up clears the target (`clear`); putting it back or finishing sets a new one
// (`aim`), so the hint shows again 3 s later.
//
// Both work on the scene manager's own fields (SelectedReference, initialPos, indicatorObject,
// handAimCounter), which stay the manager's and are listed in its describe.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

class ToolDrag {
public:
    /// The tag of what the drag picks up.
    static constexpr std::string_view kTag = "SelectAble";
    /// Canvas sorting order of a held tool (over every other canvas) and of one put back.
    static constexpr int kHeldOrder = 101;
    static constexpr int kPutBackOrder = 20;
    /// Follow rate: the interpolation factor of a frame is frame time x this, at most 1.
    static constexpr float kFollowRate = 10;

    enum class Event {
        None,      ///< no press, no hold and no release of a held tool this frame
        PickedUp,  ///< the tool was picked up this frame
        Followed,  ///< the held tool moved towards the pointer
        PutBack,   ///< the tool was let go and is back where it was picked up
    };
    struct Frame {
        Event event = Event::None;
        /// The tool picked up, followed or put back (null with Event::None).
        engine::SceneObject* tool = nullptr;
    };

    /// One frame of the drag, for the primary pointer, as seen by the script `owner`: exactly one
    /// of press, hold, release. `held` is the tool being dragged (written: set at pick-up,
    /// cleared when put back); `pickedUpAt` its world position at pick-up. A press on anything
    /// not tagged "SelectAble" does nothing.
    static Frame step(const engine::Component& owner, engine::Ref<engine::SceneObject>& held,
                      engine::Vec3& pickedUpAt);
    /// The same drag, but the held tool stays under the finger: the point of it that was
    /// pressed keeps under the pointer on every held frame, with no easing behind. `grabOffset`
    /// keeps the tool's position minus the pointer's world point at the press.
    static Frame step(const engine::Component& owner, engine::Ref<engine::SceneObject>& held,
                      engine::Vec3& pickedUpAt, engine::Vec3& grabOffset);

    /// The held tool's move towards the pointer's screen point for a frame of `frameSeconds`.
    static void follow(const engine::Component& owner, engine::SceneObject& tool,
                       float frameSeconds);
    /// The held tool put where the pointer is, plus `grabOffset`, at the tool's own depth.
    static void stick(const engine::Component& owner, engine::SceneObject& tool,
                      engine::Vec3 grabOffset);
};

class IdleHint {
public:
    /// Seconds without a pick-up before the hint shows.
    static constexpr float kIdleSeconds = 3;

    /// The hint timer of a frame of `frameSeconds`. With a target: the counter grows and, while
    /// its whole part is 3, the target's IndicatorManager is enabled; returns true on those
    /// frames (some scenes write a log line on each). Without a target the counter is 0.
    static bool tick(const engine::Ref<engine::SceneObject>& target, float& counter,
                     float frameSeconds);
    /// Switches the target's hint off, if there is a target, and clears it.
    static void clear(engine::Ref<engine::SceneObject>& target);
    /// Sets a new target (null: none); its hint shows once the counter reaches 3 s again.
    static void aim(engine::Ref<engine::SceneObject>& target, engine::SceneObject* next);
};

}  // namespace game
