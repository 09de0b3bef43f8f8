#include "engine/core/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/describe.h"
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

namespace {
// Cameras that are active and enabled, in the order they became so. Asked for many times a
// frame (layout, hit tests, rays, drawing), so kept rather than searched for.
std::vector<Camera*>& liveCameras() {
    static auto* cameras = new std::vector<Camera*>;
    return *cameras;
}
}  // namespace

void Camera::onEnable() {
    liveCameras().push_back(this);
}

void Camera::onDisable() {
    auto& v = liveCameras();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    for (Camera* c : liveCameras()) {
        if (&c->engine() != &engine || c->object().markedForDestroy()) continue;
        if (c->object().tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

}  // namespace engine
