// The base of the game's scripts: lifecycle hooks (from Component), event hooks, delayed calls
// by method name, and timed sequences.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/sequence.h"

namespace engine {

/// Where the pointer is, for the pointer hooks of world colliders.
struct PointerEvent {
    Vec2 screenPosition;  ///< reference pixels, origin at the bottom left
    Vec3 worldPosition;   ///< the screen point turned into a world point at depth 0
};

class Script : public Component {
public:
    /// Calls this script's method `method` (no argument) after `seconds` of scaled time. An
    /// unknown name is an error line naming the type and the known methods.
    void callLater(std::string_view method, float seconds);
    /// The same by member pointer: `callLater(&Crane::Lift, 1)`. A misspelt method does not
    /// compile; one that the script's `describe` does not list is an error line at once.
    template <class S>
    requires std::is_base_of_v<Script, S>
    void callLater(void (S::*method)(), float seconds) {
        callLaterByKey(methodKey(method), seconds);
    }
    void cancelCall(std::string_view method);
    void cancelAllCalls();
    bool isCallPending(std::string_view method) const;

    /// Starts a timed sequence; it runs up to its first wait at once.
    SequenceHandle startSequence(Sequence sequence, std::string label = "sequence");
    void stopSequence(SequenceHandle handle);
    void stopAllSequences();

    Log& log() const;
    const Clock& time() const;

    // Event hooks, called by the engine's modules (inside its guard).
    /// A 3D trigger collider began to overlap one of this object's colliders.
    virtual void onTriggerEnter(Component& /*otherCollider*/) {}
    /// The same for 2D colliders.
    virtual void onTriggerEnter2D(Component& /*otherCollider*/) {}
    /// A 3D trigger collider and one of this object's colliders stopped overlapping (moved
    /// apart; a collider that is disabled or destroyed leaves without an exit).
    virtual void onTriggerExit(Component& /*otherCollider*/) {}
    /// The same for 2D colliders.
    virtual void onTriggerExit2D(Component& /*otherCollider*/) {}
    /// A solid 3D collider began to touch one of this object's solid colliders (at least one of
    /// the two objects carries a moving rigid body).
    virtual void onCollisionEnter(Component& /*otherCollider*/) {}
    /// The same for solid 2D colliders.
    virtual void onCollisionEnter2D(Component& /*otherCollider*/) {}
    /// The primary pointer went down on this object's collider.
    virtual void onPointerDown(const PointerEvent&) {}
    /// Each frame while the pointer that went down here is held.
    virtual void onPointerDrag(const PointerEvent&) {}
    /// That pointer went up.
    virtual void onPointerUp(const PointerEvent&) {}
    /// A UI element with a Draggable was released over this object's collider (ui/draggable.h).
    virtual void onDrop(SceneObject& /*dragged*/, const PointerEvent&) {}

private:
    void callLaterByKey(const std::string& key, float seconds);
};

}  // namespace engine
