// The 3D collision and dynamics world behind Physics3D: boxes placed by the engine, rigid bodies
// the world moves, ray casts and overlap queries. The game uses the Bullet world
// (bullet_world.cpp); tests may put a world of their own in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Names a collider inside a world; never 0.
using ColliderId = std::uint32_t;
/// Names a rigid body inside a world; never 0.
using BodyId = std::uint32_t;

/// Where a box or a body stands: world position and rotation.
struct Pose3D {
    Vec3 position{};
    Quat rotation{};
};

/// A box in the frame of whatever carries it, in world units (scale already applied).
struct Box3D {
    Vec3 center{};
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
};

/// A box that belongs to a rigid body, and the collider it stands for.
struct BodyBox {
    ColliderId collider = 0;
    Box3D box;
};

/// How a rigid body moves.
struct BodySettings3D {
    float mass = 1;                ///< kilograms; only dynamic bodies use it
    bool kinematic = false;        ///< moved by the engine only, pushes dynamic bodies
    bool gravity = true;           ///< falls under the world's gravity
    float linearDamping = 0;       ///< 0..1 per second
    float angularDamping = 0.05f;  ///< 0..1 per second
    bool freezeRotation = false;   ///< never turns
    bool freezeRotationX = false;  ///< never turns about the world x axis
    bool freezeRotationY = false;  ///< ... y axis
    bool freezeRotationZ = false;  ///< ... z axis
    bool freezePositionZ = false;  ///< stays in its plane of depth
    bool operator==(const BodySettings3D&) const = default;
};

/// The nearest accepted collider along a ray.
struct RayHit3D {
    ColliderId collider = 0;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;  ///< world units from the ray's origin
};

/// Decides which colliders a ray cast may hit.
struct RayFilter {
    bool (*accept)(const void* context, ColliderId collider) = nullptr;
    const void* context = nullptr;
    bool operator()(ColliderId c) const { return !accept || accept(context, c); }
};

class World3D {
public:
    virtual ~World3D() = default;

    /// Adds or replaces a box the engine places (colliders without a dynamic body of their own,
    /// and every trigger). A trigger never pushes anything.
    virtual void placeBox(ColliderId id, const Box3D& box, const Pose3D& pose, bool trigger) = 0;
    virtual void removeBox(ColliderId id) = 0;

    /// Adds or rebuilds a rigid body made of `boxes` (relative to its pose).
    virtual void placeBody(BodyId id, const std::vector<BodyBox>& boxes, const Pose3D& pose,
                           const BodySettings3D& settings) = 0;
    virtual void setBodySettings(BodyId id, const BodySettings3D& settings) = 0;
    /// Puts a body somewhere else, keeping its velocity (kinematic bodies: where it moves to
    /// during the next step).
    virtual void moveBody(BodyId id, const Pose3D& pose) = 0;
    virtual Pose3D bodyPose(BodyId id) const = 0;
    virtual Vec3 bodyVelocity(BodyId id) const = 0;
    /// Sets a dynamic body's velocity in world units per second (kinematic bodies ignore it).
    virtual void setBodyVelocity(BodyId /*id*/, Vec3 /*velocity*/) {}
    virtual void removeBody(BodyId id) = 0;

    /// Advances the dynamic bodies by `seconds`.
    virtual void step(float seconds) = 0;
    /// The nearest box the filter accepts along the ray (direction of unit length), however far.
    virtual std::optional<RayHit3D> raycast(Vec3 origin, Vec3 direction,
                                            RayFilter filter) const = 0;
    /// Every collider that overlaps or touches the box `trigger`, once each, in no set order.
    virtual void overlaps(ColliderId trigger, std::vector<ColliderId>& out) = 0;
    /// Every pair of solid colliders of different bodies or boxes that touch after the last step,
    /// lower id first, in no set order. A world that reports none has no collision entries.
    virtual void touchingPairs(std::vector<std::pair<ColliderId, ColliderId>>& /*out*/) {}
};

}  // namespace engine
