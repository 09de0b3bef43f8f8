/*
 * Tests world points against mask rectangles. Each point is brought into the mask's own space, so
 * rotation and scale need no separate handling. activeMasks gathers the list that
 * shownThroughMasks then searches for each point.
 */
#include "engine/render/sprite_mask.h"

#include <algorithm>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/draw_order.h"

namespace engine {

void SpriteMask::describe(Type<SpriteMask>& t) {
    t.field("sprite", &SpriteMask::sprite);
}

std::array<Vec3, 4> SpriteMask::worldQuad() const {
    return worldCorners(*this, spriteRect(sprite));
}

bool SpriteMask::covers(Vec2 p) const {
    const SpriteRect r = spriteRect(sprite);
    // An empty rectangle has to be refused here, because contains includes its edges and would
    // accept the pivot point itself.
    if (r.max.x <= r.min.x || r.max.y <= r.min.y) return false;
    const Transform& t = object().transform();
    Mat4 inverse;
    if (!t.localToWorld().inverse(inverse)) return false;  // scaled to nothing covers nothing
    const Vec3 local = inverse.transformPoint({p.x, p.y, t.position().z});
    return r.contains(local.xy());
}

std::vector<const SpriteMask*> activeMasks(const Engine& engine) {
    std::vector<WorldDrawable> drawables;
    std::vector<const SpriteMask*> out;
    collectWorldDrawables(engine, drawables, &out);
    return out;
}

bool shownThroughMasks(SpriteMaskInteraction interaction, Vec2 p,
                       const std::vector<const SpriteMask*>& masks) {
    if (interaction == SpriteMaskInteraction::None) return true;
    // With no masks nothing is covered, so VisibleInsideMask sprites vanish and VisibleOutsideMask
    // sprites show.
    const bool covered =
        std::any_of(masks.begin(), masks.end(), [p](const SpriteMask* m) { return m->covers(p); });
    return interaction == SpriteMaskInteraction::VisibleInsideMask ? covered : !covered;
}

}  // namespace engine
