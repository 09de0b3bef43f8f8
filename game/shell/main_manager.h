// The main menu's script, and the shared state it owns: the next scene's name, the interstitial
// flag and the music-started flag live for the whole process.
#pragma once

#include <string>

#include "engine/core/script.h"

namespace game {

class MainManager : public engine::Script {
public:
    /// The scene the loading screen opens next ("" at launch).
    static inline std::string selectedSceneName;
    /// An interstitial advert is due in the next scene that consumes the flag.
    static inline bool showAdNow = false;
    /// The background music has been started in this process.
    static inline bool isInstentitated = false;

    static void describe(engine::ScriptType<MainManager>& t);
    static void resetStatics();
};

}  // namespace game
