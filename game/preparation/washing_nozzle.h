// What the spray and the water pipe share: the ray from the camera through the held tool's nozzle
// point (its child 2), which finds the foam spot under it; and, for the spray, the points of its
// foam cloud, so that every spot the drawn cloud covers is found.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_3d.h"

namespace engine {
class Script;
}

namespace game {

class WashingManager;

/// The spot under the nozzle of the manager's held tool, on the layers of `layerMask`; nothing
/// unless `startWorking` is set and a tool is held, or when the ray hits nothing.
std::optional<engine::RaycastHit> castFromNozzle(const engine::Script& tool,
                                                 const WashingManager& manager, bool startWorking,
                                                 int layerMask);

/// Screen points that stand for the rectangle of `area` (a UI element): its centre, its corners
/// and the middles of its edges, in the order the spray tests them (the centre first).
std::vector<engine::Vec2> screenPointsOver(const engine::Script& tool,
                                           const engine::SceneObject& area);

/// The scene's washing manager: the one on the object tagged "Manager", or null.
WashingManager* findWashingManager(const engine::Script& tool);

}  // namespace game
