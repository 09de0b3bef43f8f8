#include "game/register_game.h"

#include "engine/core/describe.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "game/shell/sound_manager.h"

namespace game {

void registerGameTypes() {
    engine::registerType<MainManager>();
    engine::registerType<SoundManager>();
    engine::registerType<LoadingManager>();
}

void resetStatics() {
    MainManager::resetStatics();
    SoundManager::resetStatics();
}

}  // namespace game
