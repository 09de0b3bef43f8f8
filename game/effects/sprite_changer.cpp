/*
 * Runs an endless sequence that swaps the sprite, tied to the component being enabled.
 */
#include "game/effects/sprite_changer.h"

#include "engine/core/describe.h"
#include "engine/render/sprite_renderer.h"

namespace game {

void SpriteChanger::describe(engine::ScriptType<SpriteChanger>& t) {
    t.field("sp1", &SpriteChanger::sp1).field("sp2", &SpriteChanger::sp2);
}

void SpriteChanger::onEnable() {
    spritesAnim = startSequence(flip(), "spritesAnim");
}

void SpriteChanger::onDisable() {
    // The loop in flip never ends by itself; left running, it would flip alongside the one started
    // by the next enabling.
    stopSequence(spritesAnim);
    spritesAnim = {};
}

engine::Sequence SpriteChanger::flip() {
    for (;;) {
        // Waiting first keeps the present picture at the start: sp1 appears at 0.3 s, sp2 at 0.6
        // s, sp1 again at 0.9 s.
        co_await engine::seconds(kFlipSeconds);
        object().get<engine::SpriteRenderer>().sprite = sp1;
        co_await engine::seconds(kFlipSeconds);
        object().get<engine::SpriteRenderer>().sprite = sp2;
    }
}

}  // namespace game
