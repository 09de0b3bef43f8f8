// The order in which the world's sprites and particle effects are drawn: by sorting order, then
// farther from the camera first (larger z), then in hierarchy order (depth first, siblings in
// order), so that later siblings cover earlier ones.
#pragma once

#include <vector>

namespace engine {

class Engine;
class SpriteRenderer;
class ParticleEffect;
class SpriteMask;

/// One thing to draw: exactly one of the two pointers is set.
struct WorldDrawable {
    const SpriteRenderer* sprite = nullptr;
    const ParticleEffect* particles = nullptr;
    int sortingOrder = 0;
    float depth = 0;  ///< world z
};

/// Visible sprites (see SpriteRenderer::visible) and active effects with living particles of
/// the loaded scenes, in drawing order.
std::vector<WorldDrawable> collectWorldDrawables(const Engine& engine);
/// The same into `out` (cleared first), and with `masks` the enabled sprite masks too (cleared
/// first), in one walk over the objects.
void collectWorldDrawables(const Engine& engine, std::vector<WorldDrawable>& out,
                           std::vector<const SpriteMask*>* masks);

}  // namespace engine
