// Makes the game's scripts known to content by name, and puts the game's process-wide state back
// to its launch values (a new run of the app, a test).
#pragma once

namespace game {

void registerGameTypes();
void resetStatics();

}  // namespace game
