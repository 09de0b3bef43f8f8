// A sprite mask: the rectangle of its sprite at the mask's transform. While the component is
// enabled, sprites drawn VisibleOutsideMask disappear where any mask covers them, and sprites
// drawn VisibleInsideMask show only there. Masks act on every sprite, whatever its sorting order.
#pragma once

#include <array>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

class Engine;
template <class T>
class Type;

class SpriteMask : public Component {
public:
    /// Its rectangle (pivot, pixel size and pixels per unit) is the mask's shape.
    Sprite sprite;

    static void describe(Type<SpriteMask>& t);

    /// The shape's corners in world space: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec3, 4> worldQuad() const;
    /// Whether the shape covers the world point (x, y; depth does not matter).
    bool covers(Vec2 worldPoint) const;
};

/// The enabled masks on active objects of the loaded scenes.
std::vector<const SpriteMask*> activeMasks(const Engine& engine);

/// Whether a sprite with this interaction shows at the world point, given the active masks.
bool shownThroughMasks(SpriteMaskInteraction interaction, Vec2 worldPoint,
                       const std::vector<const SpriteMask*>& masks);

}  // namespace engine
