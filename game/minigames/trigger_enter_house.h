// The crane mini-game's game-over zone, where missed tiles land: every collider that enters it
// takes one from the tile count and stops the crane at once, and 2 s later the game-over panel
// shows and the game pauses.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "game/minigames/mini_game1_manager.h"

namespace game {

class TriggerEnterHouse : public engine::Script {
public:
    static void describe(engine::ScriptType<TriggerEnterHouse>& t);

    /// Seconds from an entry to the game-over panel.
    static constexpr float kGameOverDelay = 2;

protected:
    void onStart() override;
    void onTriggerEnter(engine::Component& otherCollider) override;

private:
    void StopTime();

    /// The scene's manager, found by type at the start.
    engine::Ref<MiniGame1Manager> manager{"manager"};
};

}  // namespace game
