// Anything attached to a scene object: sprites, UI elements, colliders, audio sources, and the
// game's scripts. The engine drives the lifecycle hooks; a hook never needs to call its base.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace engine {

class Engine;
class SceneObject;

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;

    /// The component's own flag; hooks run only while it and its object are active.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    const TypeInfo& typeInfo() const { return *type_; }
    const std::string& typeName() const { return type_->name; }

    /// Destroyed at the end of this frame; the find functions skip it.
    bool markedForDestroy() const { return destroyMarked_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    /// Once, when the object is first active (whether or not the component is enabled).
    virtual void onAwake() {}
    /// Each time the component becomes active and enabled.
    virtual void onEnable() {}
    /// Once, before the first onFrame.
    virtual void onStart() {}
    /// Every frame while active and enabled.
    virtual void onFrame() { noFrameHook_ = true; }
    /// Every fixed 50 Hz physics step of scaled time while active and enabled.
    virtual void onPhysicsStep() { noPhysicsStepHook_ = true; }
    /// Each time the component stops being active and enabled.
    virtual void onDisable() {}
    /// When the component or its object is destroyed (only if it had awoken).
    virtual void onDestroy() {}

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;  // onEnable ran without a matching onDisable
    bool startQueued_ = false;
    bool destroyMarked_ = false;
    // Set by the base's empty onFrame and onPhysicsStep when they run: the component's type has
    // no such hook, and the engine stops calling it (most components, sprites among them).
    bool noFrameHook_ = false;
    bool noPhysicsStepHook_ = false;
    std::size_t registrySlot_ = 0;  // index in the engine's component registry
};

}  // namespace engine
