/*
 * One call passes seven component classes to registerType, the 3D ones before the 2D ones.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/describe.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

// A new physics component needs its own line here and its header included above.
void registerPhysicsTypes() {
    registerType<BoxCollider>();
    registerType<Rigidbody>();
    registerType<BoxCollider2D>();
    registerType<CircleCollider2D>();
    registerType<Rigidbody2D>();
    registerType<HingeJoint2D>();
    registerType<DistanceJoint2D>();
}

}  // namespace engine
