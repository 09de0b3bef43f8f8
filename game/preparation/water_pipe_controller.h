// The water pipe of the washing stage. While the child drags it, every foam spot under its nozzle
// is rinsed away (transparent, its collider off) and the dirt layer fades to 1 - k/N after k
// spots. The last spot cheers, clears the spots and the pipe, and starts the drive-off.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/physics_3d.h"

namespace game {

class WashingManager;

class WaterPipeController : public engine::Script {
public:
    /// The layers the nozzle ray may hit: the foam spots' layer.
    int CurrentlySelectedLayer = 0;

private:
    /// The last nozzle ray's hit.
    engine::RaycastHit hit;
    /// The scene's manager (on the object tagged "Manager"), found when the pipe starts.
    engine::Ref<WashingManager> Manager;

public:
    /// True while the pipe is dragged (set by the manager).
    bool StartWorking = false;

private:
    /// Spots rinsed so far; 0 again when a pipe starts.
    static inline int bubblesCounter = 0;

public:
    static void describe(engine::ScriptType<WaterPipeController>& t);

    /// The dirt's alpha after `rinsed` of `spots` spots: 1 - rinsed/spots, in floating point.
    static float dirtAlpha(int rinsed, int spots);

protected:
    void onStart() override;
    void onFrame() override;

private:
    void finish(engine::SceneObject& pipe);
};

}  // namespace game
