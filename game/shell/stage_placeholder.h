// Stands in for a stage scene that is not built yet (assembling, refuelling, work, washing, the
// mini-games), so that a trip can already go round: it shows its truck and a next button that
// leads where the stage would lead, and it takes and raises the interstitial flag where the
// stage does. It goes when the stage's own scene arrives.
#pragma once

#include <string>

#include "engine/core/script.h"

namespace game {

class StagePlaceholder : public engine::Script {
public:
    /// Where the next button leads; empty: by the stage chains from the active scene's name
    /// (and for the timber loader's work scene, by the drop-side flag).
    std::string nextScene;
    /// Clears the interstitial flag at start and asks for an interstitial 0.2 s later (as the
    /// assembling scenes do).
    bool consumesInterstitial = false;
    /// Raises the interstitial flag when leaving (as the washing scenes do).
    bool raisesInterstitial = false;

    static void describe(engine::ScriptType<StagePlaceholder>& t);

    void Continue();
    void ShowInt();

protected:
    void onStart() override;
};

}  // namespace game
