// The order in which the world's sprites and particle effects are drawn: by sorting order, then
// farther from the camera first (larger z), then in hierarchy order (depth first, siblings in
// order), so that later siblings cover earlier ones.
#pragma once

#include <vector>

namespace engine {

class Engine;
class SpriteRenderer;
class ParticleEffect;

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

}  // namespace engine
