/*
 * Counts foam spots off one by one until the manager's total is reached. In each frame the pipe
 * casts a ray through its nozzle and handles at most one hit, so two spots need two frames. The
 * manager supplies both the total and the dirt layer, and finish hands control back to it through
 * MoveTruck.
 */
#include "game/preparation/water_pipe_controller.h"

#include <sstream>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/tool_drag.h"
#include "game/preparation/washing_manager.h"
#include "game/preparation/washing_nozzle.h"
#include "game/services.h"
#include "game/shell/stage_kit.h"

namespace game {

void WaterPipeController::describe(engine::ScriptType<WaterPipeController>& t) {
    t.field("CurrentlySelectedLayer", &WaterPipeController::CurrentlySelectedLayer)
        .field("hit", &WaterPipeController::hit)
        .field("Manager", &WaterPipeController::Manager)
        .field("StartWorking", &WaterPipeController::StartWorking)
        .field("bubblesCounter", &WaterPipeController::bubblesCounter);
}

// With 8 spots, the second gives 1 - 2/8 = 0.75 and the eighth gives 0. A total of zero or less
// returns 0 at once, which avoids the division.
float WaterPipeController::dirtAlpha(int rinsed, int spots) {
    if (spots <= 0) return 0;
    return 1.0f - static_cast<float>(rinsed) / static_cast<float>(spots);
}

void WaterPipeController::onStart() {
    // The counter is static and outlives the scene, so a second wash would otherwise start from
    // the last one's total.
    bubblesCounter = 0;
    Manager = findWashingManager(*this);
}

void WaterPipeController::onFrame() {
    auto found = castFromNozzle(*this, *Manager, StartWorking, CurrentlySelectedLayer);
    if (!found) return;
    hit = *found;
    hit.object->get<engine::SpriteRenderer>().color = {1, 1, 1, 0};
    // With its collider off the spot cannot be hit again, so holding the pipe still counts it
    // once.
    hit.collider->setEnabled(false);
    const int k = ++bubblesCounter;
    const int n = Manager->bubblesCounter;
    std::ostringstream fraction;
    fraction << static_cast<float>(k) / static_cast<float>(n);
    log().info(fraction.str());
    Manager->dirtImage->get<engine::SpriteRenderer>().color = {1, 1, 1, dirtAlpha(k, n)};
    if (k != n) return;
    finish(*Manager->SelectedReference);
}

void WaterPipeController::finish(engine::SceneObject& pipe) {
    WashingManager& m = *Manager;
    stage::stop(stage::Channel::LoopEffect);
    stage::cheer();
    m.MoveTruck();
    IdleHint::clear(m.indicatorObject);
    for (std::size_t i = 0; i < m.bubblesParent->childCount(); ++i)
        m.bubblesParent->child(i).setActive(false);
    pipe.setActive(false);
    // Either this flag or the empty SelectedReference is enough to make castFromNozzle return
    // nothing, so no further spot is counted.
    StartWorking = false;
    m.SelectedReference = nullptr;
}

}  // namespace game
