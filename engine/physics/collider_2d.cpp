/*
 * Puts a 2D collider into the Physics2D module while it is enabled, or does nothing if the engine
 * has no such module, and turns box and circle fields into a Shape2D.
 */
#include "engine/physics/collider_2d.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_2d.h"

namespace engine {

void Collider2D::onEnable() {
    if (auto* physics = engine().findModule<Physics2D>()) physics->attach(*this);
}

void Collider2D::onDisable() {
    if (auto* physics = engine().findModule<Physics2D>()) physics->detach(*this);
}

void BoxCollider2D::describe(Type<BoxCollider2D>& t) {
    t.field("offset", &BoxCollider2D::offset)
        .field("size", &BoxCollider2D::size)
        .field("isTrigger", &BoxCollider2D::isTrigger);
}

Shape2D BoxCollider2D::localShape() const {
    // Collider id, friction and bounciness are not set here and keep Shape2D's defaults.
    Shape2D s;
    s.kind = Shape2D::Kind::Box;
    s.center = offset;
    // Shape2D measures from the centre, so a size of 2 by 1 becomes 1 by 0.5.
    s.halfExtents = size * 0.5f;
    s.trigger = isTrigger;
    return s;
}

void CircleCollider2D::describe(Type<CircleCollider2D>& t) {
    t.field("offset", &CircleCollider2D::offset)
        .field("radius", &CircleCollider2D::radius)
        .field("isTrigger", &CircleCollider2D::isTrigger);
}

Shape2D CircleCollider2D::localShape() const {
    Shape2D s;
    s.kind = Shape2D::Kind::Circle;
    s.center = offset;
    s.radius = radius;
    s.trigger = isTrigger;
    return s;
}

}  // namespace engine
