// A 2D rigid body. Its fields are plain values that scripts set and read: the physics step
// applies what changed before it steps and writes the body's velocity (and, for moving bodies,
// the transform) back afterwards.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/world_2d.h"

namespace engine {

template <class T>
class Type;
template <class E>
class EnumType;
class Physics2D;

/// Dynamic bodies fall and are pushed; kinematic ones move only by their velocity (or their
/// transform); static ones stay where their transform puts them.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// How addForce counts its vector: a force in newtons over the next physics step, or an impulse
/// in newton-seconds that changes the velocity at once.
enum class ForceMode2D { Force, Impulse };
void describeEnum(EnumType<RigidbodyType2D>& t);

class Rigidbody2D : public Component {
public:
    /// Default Dynamic; changes take effect at the next physics step.
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// World units per second; set it to move the body, read it to see how it moves.
    Vec2 velocity{};
    /// Degrees per second, counter-clockwise.
    float angularVelocity = 0;
    /// Times the world's gravity of 9.81 units per second squared downwards (default 1).
    float gravityScale = 1;
    /// Kilograms (default 1).
    float mass = 1;
    /// Linear damping per second (default 0).
    float drag = 0;
    /// Angular damping per second (default 0.05).
    float angularDrag = 0.05f;
    /// Never turns (default off).
    bool fixedRotation = false;
    /// Keeps a dynamic body at its height: what pushes or pulls it (gravity, joints, contacts)
    /// never changes its y or gives it a vertical speed. Code and tweens still move it (default
    /// off).
    bool freezePositionY = false;

    static void describe(Type<Rigidbody2D>& t);

    /// Pushes a dynamic body through its centre of mass at the next physics step (kinematic and
    /// static bodies ignore it). Forces added before one step add up and act for that step only:
    /// `rb.addForce({0, 9.81f})` before every step holds a 1 kg body up against gravity.
    void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics2D;
    Vec2 pendingForce_{};
    Vec2 pendingImpulse_{};
};

}  // namespace engine
