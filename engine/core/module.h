// The base of the engine's subsystems that take part in the frame (input, UI, physics, tweens,
// audio, rendering...): a header of its own, so that a module's header need not include engine.h.
#pragma once

#include <string>

namespace engine {

class Component;
class Engine;
class SceneObject;

/// A part of the engine that takes its turn in the frame. Every hook is optional.
class Module {
public:
    explicit Module(Engine& engine) : engine_(engine) {}
    virtual ~Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    Engine& engine() const { return engine_; }

    // Frame stages, in the order they run.
    virtual void readInput() {}
    virtual void dispatchUiEvents() {}
    virtual void stepPhysics(float /*fixedSeconds*/) {}
    virtual void deliverPhysicsEvents() {}
    virtual void advanceTweens(float /*scaledSeconds*/) {}
    virtual void render() {}

    // Notifications.
    /// A component was added to an object, before it wakes.
    virtual void componentAdded(Component& /*component*/) {}
    virtual void objectDestroyed(SceneObject& /*object*/) {}
    virtual void componentDestroyed(Component& /*component*/) {}
    /// After a scene was built and became the active one, before its objects wake.
    virtual void sceneLoaded(const std::string& /*name*/) {}

private:
    Engine& engine_;
};

}  // namespace engine
