/*
 * Velocity is a plain field here, so the component calls Physics2D only to attach when enabled and
 * detach when disabled, and skips both when there is no such module. Forces wait in two private
 * sums that Physics2D can reach as a friend.
 */
#include "engine/physics/rigidbody_2d.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_2d.h"

namespace engine {

void describeEnum(EnumType<RigidbodyType2D>& t) {
    t.value("Dynamic", RigidbodyType2D::Dynamic)
        .value("Kinematic", RigidbodyType2D::Kinematic)
        .value("Static", RigidbodyType2D::Static);
}

void Rigidbody2D::describe(Type<Rigidbody2D>& t) {
    t.field("bodyType", &Rigidbody2D::bodyType)
        .field("velocity", &Rigidbody2D::velocity)
        .field("angularVelocity", &Rigidbody2D::angularVelocity)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("mass", &Rigidbody2D::mass)
        .field("drag", &Rigidbody2D::drag)
        .field("angularDrag", &Rigidbody2D::angularDrag)
        .field("fixedRotation", &Rigidbody2D::fixedRotation)
        .field("freezePositionY", &Rigidbody2D::freezePositionY);
}

// Adds by mode without looking at bodyType: from zero, forces {0, 4} and {0, 5} leave
// pendingForce_ at {0, 9} and pendingImpulse_ untouched.
void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
    Vec2& pending = mode == ForceMode2D::Impulse ? pendingImpulse_ : pendingForce_;
    pending = pending + force;
}

void Rigidbody2D::onEnable() {
    if (auto* physics = engine().findModule<Physics2D>()) physics->attach(*this);
}

void Rigidbody2D::onDisable() {
    if (auto* physics = engine().findModule<Physics2D>()) physics->detach(*this);
}

}  // namespace engine
