#include "engine/core/camera.h"

#include "engine/core/engine.h"

namespace engine {

void Camera::describe(Type<Camera>& t) {
    t.field("orthographicSize", &Camera::orthographicSize).field("background", &Camera::background);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 c = object().transform().position();
    float k = 1.0f / unitsPerPixel();
    return {(world.x - c.x) * k + kReferenceWidth / 2, (world.y - c.y) * k + kReferenceHeight / 2,
            world.z - c.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    Vec3 c = object().transform().position();
    float u = unitsPerPixel();
    return {c.x + (screen.x - kReferenceWidth / 2) * u, c.y + (screen.y - kReferenceHeight / 2) * u,
            c.z + screen.z};
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    return {screenToWorldPoint({screen.x, screen.y, 0}), {0, 0, 1}};
}

Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    engine.forEachObject(
        [&](SceneObject& o) {
            if (tagged) return;
            if (Camera* c = o.find<Camera>(); c && c->enabled()) {
                if (!first) first = c;
                if (o.tag() == "MainCamera") tagged = c;
            }
        },
        false);
    return tagged ? tagged : first;
}

}  // namespace engine
