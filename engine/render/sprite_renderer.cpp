/*
 * Binds the sprite renderer's fields and enum values to text names and supplies its two
 * out-of-line calculations. The component form of worldCorners hands over to the inline matrix
 * form, so it gives the same corners as worldQuad.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/describe.h"
#include "engine/core/scene_object.h"

namespace engine {

void describeEnum(EnumType<SpriteMaskInteraction>& t) {
    t.value("None", SpriteMaskInteraction::None)
        .value("VisibleInsideMask", SpriteMaskInteraction::VisibleInsideMask)
        .value("VisibleOutsideMask", SpriteMaskInteraction::VisibleOutsideMask);
}

std::array<Vec3, 4> worldCorners(const Component& on, SpriteRect r, bool flipX, bool flipY) {
    return worldCorners(on.object().transform().worldMatrix(), r, flipX, flipY);
}

void SpriteRenderer::describe(Type<SpriteRenderer>& t) {
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("maskInteraction", &SpriteRenderer::maskInteraction)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("textureOffset", &SpriteRenderer::textureOffset);
}

Vec2 SpriteRenderer::localSize() const {
    // Subtracting the corners cancels the pivot. 64 pixels at 32 per unit give 2; without a sprite
    // the size is 0.
    const SpriteRect r = spriteRect(sprite);
    return r.max - r.min;
}

}  // namespace engine
