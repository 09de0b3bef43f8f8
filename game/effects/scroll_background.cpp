#include "game/effects/scroll_background.h"

#include <cmath>

#include "engine/core/describe.h"
#include "engine/render/sprite_renderer.h"

namespace game {

void ScrollBackGround::describe(engine::ScriptType<ScrollBackGround>& t) {
    t.field("scrollSpeed", &ScrollBackGround::scrollSpeed);
}

void ScrollBackGround::onStart() {
    rand = object().find<engine::SpriteRenderer>();
}

void ScrollBackGround::onFrame() {
    // A whole texture width more or less draws the same picture, so dropping whole widths is
    // invisible.
    offset = std::fmod(offset - time().deltaTime() * scrollSpeed, 1.0f);
    rand->textureOffset = {offset, 0};
}

}  // namespace game
