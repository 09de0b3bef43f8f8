#include "engine/render/sprite_renderer.h"

#include "engine/core/describe.h"
#include "engine/core/scene_object.h"

namespace engine {

void describeEnum(EnumType<SpriteMaskInteraction>& t) {
    t.value("None", SpriteMaskInteraction::None)
        .value("VisibleInsideMask", SpriteMaskInteraction::VisibleInsideMask)
        .value("VisibleOutsideMask", SpriteMaskInteraction::VisibleOutsideMask);
}

SpriteRect spriteRect(const Sprite& sprite) {
    if (!sprite || !(sprite->pixelsPerUnit > 0)) return {};
    const float w = sprite->widthPx / sprite->pixelsPerUnit;
    const float h = sprite->heightPx / sprite->pixelsPerUnit;
    return {{-sprite->pivot.x * w, -sprite->pivot.y * h},
            {(1 - sprite->pivot.x) * w, (1 - sprite->pivot.y) * h}};
}

std::array<Vec3, 4> worldCorners(const Component& on, SpriteRect r, bool flipX, bool flipY) {
    const Mat4 m = on.object().transform().localToWorld();
    // Mirroring about the pivot is a sign change in the sprite's own space.
    const float sx = flipX ? -1.0f : 1.0f;
    const float sy = flipY ? -1.0f : 1.0f;
    auto corner = [&](float x, float y) { return m.transformPoint({x * sx, y * sy, 0}); };
    return {corner(r.min.x, r.min.y), corner(r.max.x, r.min.y), corner(r.max.x, r.max.y),
            corner(r.min.x, r.max.y)};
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
    const SpriteRect r = spriteRect(sprite);
    return r.max - r.min;
}

std::array<Vec3, 4> SpriteRenderer::worldQuad() const {
    return worldCorners(*this, spriteRect(sprite), flipX, flipY);
}

std::array<Vec2, 4> SpriteRenderer::textureCoords() const {
    const Vec2 o = textureOffset;
    return {o, o + Vec2{1, 0}, o + Vec2{1, 1}, o + Vec2{0, 1}};
}

bool SpriteRenderer::visible() const {
    return sprite && color.a > 0 && isActiveAndEnabled();
}

}  // namespace engine
