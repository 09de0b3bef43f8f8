// A 3D rigid body: the solid colliders of its own object fall, collide and stack, and the body
// writes its pose back to the object's transform. Kinematic bodies follow the transform.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/world_3d.h"

namespace engine {

template <class T>
class Type;
class Physics3D;

class Rigidbody : public Component {
public:
    /// Kilograms (default 1).
    float mass = 1;
    /// Whether the body falls under gravity (default on); read every physics step.
    bool useGravity = true;
    /// A kinematic body is moved only by its transform and pushes dynamic bodies aside.
    bool isKinematic = false;
    /// Linear damping, 0..1 per second (default 0).
    float drag = 0;
    /// Angular damping, 0..1 per second (default 0.05).
    float angularDrag = 0.05f;
    /// Never turns (default off).
    bool freezeRotation = false;
    /// Never turns about that world axis (default off): a tile on a swinging hook that may tip
    /// only in the picture's plane freezes x and y.
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    /// Keeps its depth (default off), for pieces that must stay in the picture's plane.
    bool freezePositionZ = false;

    static void describe(Type<Rigidbody>& t);

    /// World units per second; zero while it takes no part in a world.
    Vec3 velocity() const;
    /// Sets the velocity of a dynamic body taking part in a world (it then moves on under
    /// gravity and contacts); kinematic bodies and bodies outside a world ignore it.
    void setVelocity(Vec3 velocity);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics3D;
    BodyId physicsId_ = 0;
};

}  // namespace engine
