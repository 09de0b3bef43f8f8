#include "engine/render/draw_order.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

std::vector<WorldDrawable> collectWorldDrawables(const Engine& engine) {
    std::vector<WorldDrawable> out;
    engine.forEachObject(
        [&](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) {
                    if (s->visible())
                        out.push_back({s, nullptr, s->sortingOrder, o.transform().position().z});
                } else if (auto* p = dynamic_cast<const ParticleEffect*>(c.get())) {
                    if (p->isActiveAndEnabled() && p->particleCount() > 0)
                        out.push_back({nullptr, p, p->sortingOrder, o.transform().position().z});
                }
            }
        },
        false);
    // Stable: hierarchy order decides among equals.
    std::stable_sort(out.begin(), out.end(), [](const WorldDrawable& a, const WorldDrawable& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });
    return out;
}

}  // namespace engine
