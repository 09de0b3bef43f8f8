/*
 * Puts a 3D collider into the Physics3D module when it is enabled and takes it out when disabled;
 * if the engine has no such module, both do nothing.
 */
#include "engine/physics/collider.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_3d.h"

namespace engine {

void Collider::onEnable() {
    if (auto* physics = engine().findModule<Physics3D>()) physics->attach(*this);
}

void Collider::onDisable() {
    if (auto* physics = engine().findModule<Physics3D>()) physics->detach(*this);
}

void BoxCollider::describe(Type<BoxCollider>& t) {
    t.field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field("isTrigger", &BoxCollider::isTrigger);
}

}  // namespace engine
