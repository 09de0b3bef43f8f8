// The 2D world behind Physics2D, in the x,y plane: bodies made of boxes and circles, joints,
// stepping, and the overlaps that triggers report. The game uses the Box2D world
// (box2d_world.cpp); tests may put a world of their own in its place.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/world_3d.h"

namespace engine {

/// Names a joint inside a world; never 0.
using JointId = std::uint32_t;

enum class BodyKind2D { Dynamic, Kinematic, Static };

/// A collider's shape in its body's frame, in world units (scale already applied).
struct Shape2D {
    enum class Kind { Box, Circle };
    ColliderId collider = 0;
    Kind kind = Kind::Box;
    Vec2 center{};
    Vec2 halfExtents{0.5f, 0.5f};  ///< boxes
    float radius = 0.5f;           ///< circles
    bool trigger = false;
    float friction = 0.4f;
    float bounciness = 0;
    bool operator==(const Shape2D&) const = default;
};

struct BodySettings2D {
    BodyKind2D kind = BodyKind2D::Static;
    float mass = 1;          ///< kilograms, dynamic bodies
    float gravityScale = 1;  ///< times the world's gravity
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool fixedRotation = false;
    bool operator==(const BodySettings2D&) const = default;
};

/// Where a body is and how it moves.
struct BodyState2D {
    Vec2 position{};
    float angle = 0;            ///< degrees, counter-clockwise
    Vec2 velocity{};            ///< world units per second
    float angularVelocity = 0;  ///< degrees per second
};

struct JointSetup2D {
    enum class Kind { Hinge, Distance };
    Kind kind = Kind::Hinge;
    BodyId body = 0;
    BodyId connected = 0;          ///< 0: fixed to a point of the world
    Vec2 anchor{};                 ///< in the body's frame
    Vec2 connectedAnchor{};        ///< in the connected body's frame, or a world point
    float distance = 1;            ///< distance joints
    bool maxDistanceOnly = false;  ///< distance joints: a rope rather than a rod
    bool collideConnected = false;
    bool operator==(const JointSetup2D&) const = default;
};

class World2D {
public:
    virtual ~World2D() = default;

    virtual void addBody(BodyId id, const BodySettings2D& settings, const BodyState2D& state) = 0;
    virtual void removeBody(BodyId id) = 0;  ///< also its joints
    virtual void setSettings(BodyId id, const BodySettings2D& settings) = 0;
    virtual void setShapes(BodyId id, const std::vector<Shape2D>& shapes) = 0;
    /// Puts the body somewhere else, keeping its velocity.
    virtual void setPose(BodyId id, Vec2 position, float angle) = 0;
    virtual void setVelocity(BodyId id, Vec2 velocity, float angularVelocity) = 0;
    virtual BodyState2D state(BodyId id) const = 0;

    /// False when a body is missing.
    virtual bool addJoint(JointId id, const JointSetup2D& setup) = 0;
    virtual void removeJoint(JointId id) = 0;
    /// Whether the joint still exists (it goes with either of its bodies).
    virtual bool hasJoint(JointId id) const = 0;

    virtual void step(float seconds) = 0;
    /// Every pair of shapes of different bodies that overlap or touch where at least one is a
    /// trigger, lower collider id first, in no set order.
    virtual void triggerOverlaps(std::vector<std::pair<ColliderId, ColliderId>>& out) = 0;
    /// Every pair of solid shapes of different bodies that touch after the last step, lower
    /// collider id first, in no set order. A world that reports none has no collision entries.
    virtual void touchingPairs(std::vector<std::pair<ColliderId, ColliderId>>& /*out*/) {}
    /// The colliders whose shape contains the point.
    virtual void collidersAt(Vec2 point, std::vector<ColliderId>& out) const = 0;
};

}  // namespace engine
