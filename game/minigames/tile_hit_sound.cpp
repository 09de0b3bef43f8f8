#include "game/minigames/tile_hit_sound.h"

#include "engine/core/describe.h"
#include "game/shell/stage_kit.h"

namespace game {

void TileHitSound::describe(engine::ScriptType<TileHitSound>& /*t*/) {}

void TileHitSound::onCollisionEnter(engine::Component& /*otherCollider*/) {
    // A tile that settles on a stack may touch its neighbour again; it lands only once.
    if (landed_) return;
    landed_ = true;
    stage::play(stage::Channel::Effect, &SoundManager::hitSound);
}

}  // namespace game
