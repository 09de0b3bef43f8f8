#include "game/shell/main_manager.h"

#include "engine/core/describe.h"

namespace game {

void MainManager::describe(engine::ScriptType<MainManager>& t) {
    t.field("selectedSceneName", &MainManager::selectedSceneName)
        .field("showAdNow", &MainManager::showAdNow)
        .field("isInstentitated", &MainManager::isInstentitated);
}

void MainManager::resetStatics() {
    selectedSceneName.clear();
    showAdNow = false;
    isInstentitated = false;
}

}  // namespace game
