// Registers the physics components (3D and 2D colliders, rigid bodies, joints) by name, so that
// content can name them.
#pragma once

namespace engine {

/// BoxCollider, Rigidbody, BoxCollider2D, CircleCollider2D, Rigidbody2D, HingeJoint2D,
/// DistanceJoint2D. Calling it again is harmless.
void registerPhysicsTypes();

}  // namespace engine
