// 2D joints between the Rigidbody2D of their own object and a connected body (or a fixed point
// of the world): a hinge that lets the body swing about the anchor, and a distance joint that
// keeps the anchors apart (a rod, or a rope with maxDistanceOnly).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/world_2d.h"

namespace engine {

template <class T>
class Type;
class Physics2D;
class Rigidbody2D;

class Joint2D : public Component {
public:
    /// The other body; empty fixes the joint to the world point `connectedAnchor`.
    Ref<Rigidbody2D> connectedBody;
    /// The joint's point on this body, in the object's own space.
    Vec2 anchor{};
    /// The joint's point on the connected body, in its object's space (or a world point).
    Vec2 connectedAnchor{};
    /// Works out `connectedAnchor` from where the bodies stand when the joint is made (default on).
    bool autoConfigureConnectedAnchor = true;
    /// Whether the two bodies still collide with each other (default off).
    bool enableCollision = false;

    /// The joint as the world needs it, without the bodies' ids.
    virtual JointSetup2D setup() const = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics2D;
    JointId physicsId_ = 0;
};

/// The body swings freely about the anchor: a ball hanging from a hook.
class HingeJoint2D : public Joint2D {
public:
    static void describe(Type<HingeJoint2D>& t);
    JointSetup2D setup() const override;
};

/// The anchors stay `distance` apart (or at most that far with maxDistanceOnly).
class DistanceJoint2D : public Joint2D {
public:
    /// World units (default 1).
    float distance = 1;
    /// Takes `distance` from where the bodies stand when the joint is made (default on).
    bool autoConfigureDistance = true;
    /// A rope: the anchors may come closer (default off).
    bool maxDistanceOnly = false;

    static void describe(Type<DistanceJoint2D>& t);
    JointSetup2D setup() const override;
};

}  // namespace engine
