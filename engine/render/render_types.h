// Registers the scene components of rendering (sprites, sprite masks, particle effects) by name,
// so that content can name them.
#pragma once

namespace engine {

/// SpriteRenderer, SpriteMask, ParticleEffect. Calling it again is harmless.
void registerRenderTypes();

}  // namespace engine
