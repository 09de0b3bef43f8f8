// A sprite drawn in the world: its picture, colour (alpha fades it), sorting order, how sprite
// masks affect it, mirroring and a repeating texture offset. The renderer draws the textured
// quad that worldQuad() and textureCoords() describe.
#pragma once

#include <array>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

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
SpriteRect spriteRect(const Sprite& sprite);
/// The four corners of `rect` in world space through the object's transform, in the order
/// bottom-left, bottom-right, top-right, top-left of the texture.
std::array<Vec3, 4> worldCorners(const Component& on, SpriteRect rect, bool flipX = false,
                                 bool flipY = false);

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
    std::array<Vec3, 4> worldQuad() const;
    /// Texture coordinates of those corners, 0..1 across the picture plus the offset; values
    /// outside 0..1 wrap around.
    std::array<Vec2, 4> textureCoords() const;
    /// Active, enabled, with a picture and not fully transparent.
    bool visible() const;
};

}  // namespace engine
