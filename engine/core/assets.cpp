/*
 * Makes a sprite asset without a file, with its path, pivot and scale left at defaults.
 */
#include "engine/core/assets.h"

namespace engine {

Sprite makeSprite(std::string name, float widthPx, float heightPx) {
    auto s = std::make_shared<SpriteAsset>();
    s->name = std::move(name);
    s->widthPx = widthPx;
    s->heightPx = heightPx;
    return s;
}

}  // namespace engine
