/*
 * Calls registerType once per rendering component; a new component type needs its own line here to
 * be registered.
 */
#include "engine/render/render_types.h"

#include "engine/core/describe.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

void registerRenderTypes() {
    registerType<SpriteRenderer>();
    registerType<SpriteMask>();
    registerType<ParticleEffect>();
}

}  // namespace engine
