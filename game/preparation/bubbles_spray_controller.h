// The bubble spray of the washing stage. While the child drags it, every foam spot under its
// nozzle or under the drawn foam cloud (the rectangle of its child 5, the foam effect) is foamed
// (shown opaque white, its collider off so it counts once). The last spot hands
// over to the sponge: the spray goes, the sponge appears with its hint, and the spots become
// triggers for it.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/physics_3d.h"

namespace game {

class WashingManager;

class BubblesSprayController : public engine::Script {
public:
    /// The layers the nozzle ray may hit: the foam spots' layer.
    int CurrentlySelectedLayer = 0;

private:
    /// The last nozzle ray's hit.
    engine::RaycastHit hit;
    /// The scene's manager (on the object tagged "Manager"), found when the spray starts.
    engine::Ref<WashingManager> Manager;

public:
    /// True while the spray is dragged (set by the manager).
    bool StartWorking = false;

private:
    /// Spots foamed so far; 0 again when a spray starts.
    static inline int bubblesCounter = 0;

public:
    static void describe(engine::ScriptType<BubblesSprayController>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    /// Foams the spot hit, once; true when it was the last one and the spray is done.
    bool foam(const engine::RaycastHit& found);
    void finish(engine::SceneObject& spray);
};

}  // namespace game
