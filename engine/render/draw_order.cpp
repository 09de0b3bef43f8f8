#include "engine/render/draw_order.h"

#include <algorithm>

#include "engine/core/component_cast.h"
#include "engine/core/engine.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

std::vector<WorldDrawable> collectWorldDrawables(const Engine& engine) {
    std::vector<WorldDrawable> out;
    collectWorldDrawables(engine, out, nullptr);
    return out;
}

void collectWorldDrawables(const Engine& engine, std::vector<WorldDrawable>& out,
                           std::vector<const SpriteMask*>* masks) {
    out.clear();
    if (masks) masks->clear();
    // The depth is the z of the world matrix's translation, which drawing needs anyway: the
    // world position's z (for a root exactly; under a parent up to the sign of a zero, which
    // compares equal).
    engine.forEachObject(
        [&](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (auto* s = exactly<SpriteRenderer>(*c)) {
                    if (s->visible())
                        out.push_back(
                            {s, nullptr, s->sortingOrder, o.transform().worldMatrix().m[2][3]});
                } else if (auto* p = exactly<ParticleEffect>(*c)) {
                    if (p->isActiveAndEnabled() && p->particleCount() > 0)
                        out.push_back(
                            {nullptr, p, p->sortingOrder, o.transform().worldMatrix().m[2][3]});
                } else if (auto* m = exactly<SpriteMask>(*c)) {
                    if (masks && m->enabled()) masks->push_back(m);
                }
            }
        },
        false);
    // Stable: hierarchy order decides among equals. Most frames are in order already (one
    // sorting order, one depth), and checking costs less than the sort's buffer.
    const auto before = [](const WorldDrawable& a, const WorldDrawable& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    };
    if (!std::is_sorted(out.begin(), out.end(), before))
        std::stable_sort(out.begin(), out.end(), before);
}

}  // namespace engine
