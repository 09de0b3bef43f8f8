// What lies under a screen point: asked by the input module to deliver pointer events to world
// colliders, answered by the modules that know colliders (the physics worlds).
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace engine {

class Component;
class SceneObject;

struct PickHit {
    SceneObject* object = nullptr;
    Component* collider = nullptr;
    Vec3 point{};
    float distance = 0;  ///< along the camera's view direction, from the camera
};

/// Implemented by modules; Engine::modulesImplementing<PointerPicker>() finds them.
class PointerPicker {
public:
    virtual ~PointerPicker() = default;
    /// The nearest enabled collider under the screen point (reference pixels), on any layer.
    virtual std::optional<PickHit> pickAt(Vec2 screenPoint) = 0;
};

}  // namespace engine
