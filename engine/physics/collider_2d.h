// 2D colliders in the x,y plane (depth is ignored): boxes and circles, solid or trigger. A
// collider is part of the Rigidbody2D of its own object; without one it stays where its
// transform puts it. It takes part while it is enabled and its object is active.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/world_2d.h"

namespace engine {

template <class T>
class Type;
class Physics2D;

/// What every 2D collider has: an offset and the trigger flag.
class Collider2D : public Component {
public:
    /// Offset of the shape from the object's origin, in the object's own (scaled) space.
    Vec2 offset{};
    /// A trigger reports what enters it and pushes nothing (default off).
    bool isTrigger = false;

    /// The shape in the object's own space before scaling.
    virtual Shape2D localShape() const = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics2D;
    ColliderId physicsId_ = 0;  // kept across re-enables, so report order stays stable
};

/// A rectangle in the object's own space.
class BoxCollider2D : public Collider2D {
public:
    /// Width and height in the object's own space (default 1 x 1).
    Vec2 size{1, 1};

    static void describe(Type<BoxCollider2D>& t);
    Shape2D localShape() const override;
};

/// A circle; its radius grows with the larger of the object's x and y scales.
class CircleCollider2D : public Collider2D {
public:
    /// In the object's own space (default 0.5).
    float radius = 0.5f;

    static void describe(Type<CircleCollider2D>& t);
    Shape2D localShape() const override;
};

}  // namespace engine
