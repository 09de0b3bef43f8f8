// 3D colliders: boxes that ray casts hit, that triggers report and that rigid bodies are made of.
// A collider takes part while it is enabled and its object is active; a disabled one is gone
// from the world, so it neither hits nor triggers.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/world_3d.h"

namespace engine {

template <class T>
class Type;
class Physics3D;

/// What every 3D collider has: an offset and the trigger flag.
class Collider : public Component {
public:
    /// Offset of the shape from the object's origin, in the object's own (scaled) space.
    Vec3 center{};
    /// A trigger reports what enters it and pushes nothing (default off).
    bool isTrigger = false;

    /// The shape in the object's own space before scaling.
    virtual Box3D localBox() const = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics3D;
    ColliderId physicsId_ = 0;  // kept across re-enables, so report order stays stable
};

/// An axis-aligned box in the object's own space.
class BoxCollider : public Collider {
public:
    /// Edge lengths in the object's own space (default 1 x 1 x 1).
    Vec3 size{1, 1, 1};

    static void describe(Type<BoxCollider>& t);
    Box3D localBox() const override { return {center, size * 0.5f}; }
};

}  // namespace engine
