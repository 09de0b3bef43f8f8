// The crane mini-game: a crane swings a hook that carries the tiles still to drop. The drop
// button lets the tile on the hook fall under 3D physics, and 2.2 s later the next one hangs
// there; three tiles that count win, anything that lands in the game-over zone loses.
#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class MiniGame1Manager : public engine::Script {
public:
    /// The hook, a sprite; its parent swings with an animation component. Its children are the
    /// tiles still to drop (child 0 hangs there), each with a 3D rigid body, gravity off.
    engine::Ref<engine::SceneObject> hook{"hook"};
    /// Blocks a second drop while a tile falls.
    engine::Ref<engine::SceneObject> dropButton{"dropButton"};
    engine::Ref<engine::SceneObject> gameOverPanel{"gameOverPanel"};
    engine::Ref<engine::SceneObject> winPanel{"winPanel"};
    /// The pointing hint at the drop button; the first drop hides it.
    engine::Ref<engine::SceneObject> hand{"hand"};
    /// Each drop adds 1 2.2 s after it, each entry into the game-over zone takes 1 away; a drop
    /// that makes it exactly 3 wins.
    int tilesCounter = 0;

    static void describe(engine::ScriptType<MiniGame1Manager>& t);

    /// Seconds from the scene's start to the crane's loop.
    static constexpr float kCraneSoundDelay = 0.5f;
    /// Seconds from a drop to the next tile.
    static constexpr float kNextTileDelay = 2.2f;
    /// The count that wins.
    static constexpr int kTilesToWin = 3;

    /// The drop button.
    void DropTile();
    /// The panel buttons: the click, time scale 1, and `sceneName` through the loading screen.
    void loadSelectedScene(std::string sceneName);
    /// Counts the dropped tile, wins at 3, and hangs the next tile on the hook.
    void EnableNextTile();

protected:
    void onStart() override;

private:
    void PlayCraneMovingSound();
};

}  // namespace game
