// Makes the game's scripts known to content by name, and puts the game's process-wide state back
// to its launch values (a new run of the app, a test).
#pragma once

#include "engine/automation/scenario.h"

namespace game {

void registerGameTypes();
void resetStatics();
/// What the scenario runner needs to know of the game: its sound service and the way `load`
/// opens a scene (as the loading screen's next button does).
engine::ScenarioGame scenarioGame();

}  // namespace game
