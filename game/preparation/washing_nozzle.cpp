/*
 * Works out where on the screen the washing tools aim: at the held tool's nozzle, or at a grid of
 * points over a UI element. Both ways project world positions through the main camera, and without
 * one the result is empty. The nozzle ray also needs the manager's SelectedReference, so it finds
 * nothing until a tool has been picked up.
 */
#include "game/preparation/washing_nozzle.h"

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"
#include "engine/ui/rect_transform.h"
#include "game/preparation/washing_manager.h"

namespace game {

std::optional<engine::RaycastHit> castFromNozzle(const engine::Script& tool,
                                                 const WashingManager& manager, bool startWorking,
                                                 int layerMask) {
    if (!startWorking) return std::nullopt;
    const engine::SceneObject* held = manager.SelectedReference.get();
    if (!held) return std::nullopt;
    const engine::Camera* camera = engine::Camera::main(tool.engine());
    if (!camera) return std::nullopt;
    // The position comes from the manager's held tool; `tool` itself only gives access to the
    // engine.
    const engine::Vec3 nozzle = held->child(WashingManager::kNozzleChild).transform().position();
    const engine::Vec3 screen = camera->worldToScreenPoint(nozzle);
    // The depth in screen.z is dropped: a spot is hit when it lies behind the nozzle's pixel,
    // however far the two are apart in the world.
    return tool.engine().module<engine::Physics3D>().raycastFromCamera({screen.x, screen.y},
                                                                       layerMask);
}

std::vector<engine::Vec2> screenPointsOver(const engine::Script& tool,
                                           const engine::SceneObject& area) {
    std::vector<engine::Vec2> out;
    const engine::Camera* camera = engine::Camera::main(tool.engine());
    if (!camera) return out;
    const engine::UiRect r = engine::uiRectOf(area);
    // Three by three over the rectangle, centre first: the spots are larger than a third of any
    // cloud, so none that the cloud covers slips between the points.
    constexpr float kAt[] = {0.5f, 0.0f, 1.0f};
    // With min (-50, -20) and size (100, 40) the first row gives (0, 0), (-50, 0), (50, 0), then
    // come the rows at y -20 and y 20.
    for (const float fy : kAt)
        for (const float fx : kAt) {
            const engine::Vec2 local{r.min.x + fx * r.size.x, r.min.y + fy * r.size.y};
            const engine::UiRect point{local, {0, 0}};
            // A rectangle of zero size has its four corners in one place, so corner 0 is the point
            // itself in world space.
            const engine::Vec3 world = engine::worldCornersOf(area, point)[0];
            const engine::Vec3 screen = camera->worldToScreenPoint(world);
            out.push_back({screen.x, screen.y});
        }
    return out;
}

WashingManager* findWashingManager(const engine::Script& tool) {
    engine::SceneObject* manager = tool.engine().findWithTag("Manager");
    return manager ? manager->find<WashingManager>() : nullptr;
}

}  // namespace game
