/*
 * Finds what lies under the nozzle as the child sees it on screen. The nozzle's world position is
 * projected to a screen point and the physics ray runs from the camera through that point, so the
 * nozzle and the spot need not share a depth.
 */
#include "game/preparation/washing_nozzle.h"

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"
#include "game/preparation/washing_manager.h"

namespace game {

std::optional<engine::RaycastHit> castFromNozzle(const engine::Script& tool,
                                                 const WashingManager& manager, bool startWorking,
                                                 int layerMask) {
    if (!startWorking) return std::nullopt;
    // The pick-up decides which tool casts: the nozzle is taken from the held object, not from the
    // calling script.
    const engine::SceneObject* held = manager.SelectedReference.get();
    if (!held) return std::nullopt;
    const engine::Camera* camera = engine::Camera::main(tool.engine());
    if (!camera) return std::nullopt;
    // A held tool needs at least three children, since the nozzle is read by index 2.
    const engine::Vec3 nozzle = held->child(WashingManager::kNozzleChild).transform().position();
    const engine::Vec3 screen = camera->worldToScreenPoint(nozzle);
    return tool.engine().module<engine::Physics3D>().raycastFromCamera({screen.x, screen.y},
                                                                       layerMask);
}

WashingManager* findWashingManager(const engine::Script& tool) {
    engine::SceneObject* manager = tool.engine().findWithTag("Manager");
    return manager ? manager->find<WashingManager>() : nullptr;
}

}  // namespace game
