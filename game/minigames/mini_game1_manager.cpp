/*
 * Runs the drop cycle of the crane game. A drop locks the button, releases the hook's first child
 * and schedules the step that counts it, checks for a win and readies the next tile. The tile
 * count is shared with the game-over zone, which lowers it from outside.
 */
#include "game/minigames/mini_game1_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/shell/stage_kit.h"

namespace game {

void MiniGame1Manager::describe(engine::ScriptType<MiniGame1Manager>& t) {
    t.field("hook", &MiniGame1Manager::hook)
        .field("dropButton", &MiniGame1Manager::dropButton)
        .field("gameOverPanel", &MiniGame1Manager::gameOverPanel)
        .field("winPanel", &MiniGame1Manager::winPanel)
        .field("hand", &MiniGame1Manager::hand)
        .field("tilesCounter", &MiniGame1Manager::tilesCounter)
        .method("DropTile", &MiniGame1Manager::DropTile)
        .method("loadSelectedScene", &MiniGame1Manager::loadSelectedScene)
        .method("PlayCraneMovingSound", &MiniGame1Manager::PlayCraneMovingSound)
        .method("EnableNextTile", &MiniGame1Manager::EnableNextTile);
}

void MiniGame1Manager::onStart() {
    callLater(&MiniGame1Manager::PlayCraneMovingSound, kCraneSoundDelay);
}

void MiniGame1Manager::PlayCraneMovingSound() {
    stage::play(stage::Channel::Loop1, &SoundManager::craneSound);
}

void MiniGame1Manager::DropTile() {
    stage::play(stage::Channel::Effect, &SoundManager::hitSound);
    // The hook sprite turns fully transparent here and is made opaque again by EnableNextTile.
    hook->get<engine::SpriteRenderer>().color = {1, 1, 1, 0};
    hand->setActive(false);
    // With no tile left, the press still makes its sound, but nothing is scheduled, so empty drops
    // do not count.
    if (hook->childCount() == 0) return;
    dropButton->get<engine::Button>().interactable = false;
    engine::SceneObject& tile = hook->child(0);
    tile.get<engine::Rigidbody>().useGravity = true;
    // Leaving the hook frees the tile from the swing and moves the next tile up to child 0, where
    // EnableNextTile looks for it.
    tile.setParent(nullptr, true);
    callLater(&MiniGame1Manager::EnableNextTile, kNextTileDelay);
}

void MiniGame1Manager::EnableNextTile() {
    hook->get<engine::SpriteRenderer>().color = {1, 1, 1, 1};
    ++tilesCounter;
    // The count is compared after this drop is added: from 2 it becomes 3 and wins. An entry into
    // the game-over zone in between would make it 1, then 2, and play goes on.
    if (tilesCounter == kTilesToWin) {
        stage::stop(stage::Channel::Loop1);
        stage::cheer();
        // Shown whole in this call: the pause that follows freezes anything that would still
        // have to grow in scaled time.
        winPanel->setActive(true);
        engine().clock().setTimeScale(0);
    }
    // Also after a win, behind the paused panel.
    if (hook->childCount() > 0) {
        // The button has been locked since the drop, so one tile falls per delay; after the last
        // tile it stays locked.
        dropButton->get<engine::Button>().interactable = true;
        hook->child(0).setActive(true);
    }
}

void MiniGame1Manager::loadSelectedScene(std::string sceneName) {
    stage::leaveTo(engine(), sceneName);
}

}  // namespace game
