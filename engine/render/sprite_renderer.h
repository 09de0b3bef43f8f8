// A sprite drawn in the world: its picture, colour (alpha fades it), sorting order, how sprite
// masks affect it, mirroring and a repeating texture offset. The renderer draws the textured
// quad that worldQuad() and textureCoords() describe.
#pragma once

#include <array>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

template <class T>
class Type;
template <class E>
class EnumType;

/// How sprite masks affect a sprite: not at all, shown only inside, or hidden inside.
enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };
void describeEnum(EnumType<SpriteMaskInteraction>& t);

/// A rectangle in a sprite's own space, in world units before the object's scale.
struct SpriteRect {
    Vec2 min{};
    Vec2 max{};
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// The sprite's rectangle around its pivot; empty (all zero) without a sprite.
inline SpriteRect spriteRect(const Sprite& sprite) {
    if (!sprite || !(sprite->pixelsPerUnit > 0)) return {};
    const float w = sprite->widthPx / sprite->pixelsPerUnit;
    const float h = sprite->heightPx / sprite->pixelsPerUnit;
    return {{-sprite->pivot.x * w, -sprite->pivot.y * h},
            {(1 - sprite->pivot.x) * w, (1 - sprite->pivot.y) * h}};
}
/// The four corners of `rect` in world space through the object's transform, in the order
/// bottom-left, bottom-right, top-right, top-left of the texture.
std::array<Vec3, 4> worldCorners(const Component& on, SpriteRect rect, bool flipX = false,
                                 bool flipY = false);
/// The first `Rows` coordinates (x, then y, then z) of those corners through a world matrix:
/// what `world.transformPoint` gives for each corner, to the bit, with the products shared
/// between corners. The renderer does this for every sprite and needs only x and y.
template <int Rows>
void cornerCoordinates(const Mat4& world, SpriteRect r, bool flipX, bool flipY,
                       float out[4][Rows]) {
    // Mirroring about the pivot is a sign change in the sprite's own space.
    const float sx = flipX ? -1.0f : 1.0f, sy = flipY ? -1.0f : 1.0f;
    const float x[2] = {r.min.x * sx, r.max.x * sx}, y[2] = {r.min.y * sy, r.max.y * sy};
    constexpr int kx[4] = {0, 1, 1, 0}, ky[4] = {0, 0, 1, 1};
    for (int i = 0; i < Rows; ++i) {
        // Row i at (x, y, 0): m[i][0] x + m[i][1] y + m[i][2] 0 + m[i][3], summed in that order.
        const float* m = world.m[i];
        const float ax[2] = {m[0] * x[0], m[0] * x[1]}, ay[2] = {m[1] * y[0], m[1] * y[1]};
        const float az = m[2] * 0.0f;
        for (int c = 0; c < 4; ++c)
            out[c][i] = ax[kx[c]] + ay[ky[c]] + az + m[3];
    }
}
inline std::array<Vec3, 4> worldCorners(const Mat4& world, SpriteRect r, bool flipX, bool flipY) {
    float c[4][3];
    cornerCoordinates<3>(world, r, flipX, flipY, c);
    return {Vec3{c[0][0], c[0][1], c[0][2]}, Vec3{c[1][0], c[1][1], c[1][2]},
            Vec3{c[2][0], c[2][1], c[2][2]}, Vec3{c[3][0], c[3][1], c[3][2]}};
}

class SpriteRenderer : public Component {
public:
    /// The picture; none draws nothing.
    Sprite sprite;
    /// Multiplies the picture; alpha 0 hides it (default opaque white).
    Color color{1, 1, 1, 1};
    /// Higher orders are drawn over lower ones (default 0).
    int sortingOrder = 0;
    /// Default None.
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
    /// Mirrors the picture about its pivot (default off).
    bool flipX = false;
    bool flipY = false;
    /// Shifts the picture inside its quad, in texture widths and heights; the texture repeats, so
    /// an offset growing without end scrolls the picture without end (default 0, 0).
    Vec2 textureOffset{};

    static void describe(Type<SpriteRenderer>& t);

    /// Size in world units before the object's scale: pixels / pixelsPerUnit.
    Vec2 localSize() const;
    /// The world-space corners of the drawn quad (see worldCorners), flips applied.
    std::array<Vec3, 4> worldQuad() const {
        return worldCorners(object().transform().worldMatrix(), spriteRect(sprite), flipX, flipY);
    }
    /// x and y of worldQuad()'s corners, all that drawing needs.
    void worldQuadXY(float out[4][2]) const {
        cornerCoordinates<2>(object().transform().worldMatrix(), spriteRect(sprite), flipX, flipY,
                             out);
    }
    /// Texture coordinates of those corners, 0..1 across the picture plus the offset; values
    /// outside 0..1 wrap around.
    std::array<Vec2, 4> textureCoords() const {
        const Vec2 o = textureOffset;
        return {o, o + Vec2{1, 0}, o + Vec2{1, 1}, o + Vec2{0, 1}};
    }
    /// Active, enabled, with a picture and not fully transparent.
    bool visible() const {
        return sprite && color.a > 0 && enabled() && object().activeInHierarchy();
    }
};

}  // namespace engine
