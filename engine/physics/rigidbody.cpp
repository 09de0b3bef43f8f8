/*
 * Links the 3D body component to the Physics3D module: enabling attaches it, disabling detaches
 * it, and velocity reads and writes are passed on, so the component keeps no velocity of its own.
 * The module is looked up on every call; when there is none, reads give zero and the other calls
 * do nothing.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_3d.h"

namespace engine {

// Lists the settings only; physicsId_ and the velocity are run-time state and stay out.
void Rigidbody::describe(Type<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .field("freezePositionZ", &Rigidbody::freezePositionZ);
}

Vec3 Rigidbody::velocity() const {
    auto* physics = engine().findModule<Physics3D>();
    return physics ? physics->velocity(*this) : Vec3{};
}

void Rigidbody::setVelocity(Vec3 v) {
    if (auto* physics = engine().findModule<Physics3D>()) physics->setVelocity(*this, v);
}

void Rigidbody::onEnable() {
    if (auto* physics = engine().findModule<Physics3D>()) physics->attach(*this);
}

void Rigidbody::onDisable() {
    if (auto* physics = engine().findModule<Physics3D>()) physics->detach(*this);
}

}  // namespace engine
