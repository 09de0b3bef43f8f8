// Counts the wrecking ball's hits: whatever enters the ball's 2D trigger booms, raises dust,
// shakes the house for 1 s and darkens its cracks; the tenth hit leaves rubble and, 3 s later,
// the cheer and the win panel.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class MiniGame2Manager;

class BallTriggerEnter : public engine::Script {
public:
    /// The hit that breaks the house; the cracks are fully dark at it.
    static constexpr int kHitsToBreak = 10;
    /// Seconds the house shakes after a hit.
    static constexpr float kShakeSeconds = 1;
    /// Seconds from the breaking hit to the win panel.
    static constexpr float kWinPanelDelay = 3;

    static void describe(engine::ScriptType<BallTriggerEnter>& t);

    /// A second after a hit: the house stands still and upright again.
    void DisableHouseParts();
    /// After the breaking hit: the cheer, the panel, and the game paused.
    void showWinPanel();

protected:
    void onStart() override;
    void onTriggerEnter2D(engine::Component& otherCollider) override;

private:
    engine::Ref<MiniGame2Manager> manager;
    int hitCounter = 0;

    void shakeHouse(bool on);
};

}  // namespace game
