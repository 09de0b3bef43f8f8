// The tree cutting machine of the timber loader's scene. While the child holds it, a ray from the
// camera through its blade point looks for a tree; the first tree it finds is cut: the machine
// jumps to the tree's cut start, saws along the cut to its end in 3 s with sawdust and chips
// flying, and goes back home; the tree leans over. After the third cut the scene fades over to
// the loading phase.
//
// The machine's children: 0 its hint figure, 1 the blade point, 2 the saw chain (moved by the
// sawing clip of the machine's Animation), 3 the sawdust and chips. A tree's children: 0 its cut
// guide, 1 where a cut starts, 2 where it ends.
#pragma once

#include <cstdint>

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/physics_3d.h"

namespace game {

class TimberLoaderManager;

class TreeCuttingMachineController : public engine::Script {
public:
    /// The layers the blade ray tests: the trees' layer.
    int CurrentlySelectedLayer = 0;

private:
    /// The blade ray's latest hit.
    engine::RaycastHit hit;
    /// The scene's manager, on the object tagged "Manager".
    engine::Ref<TimberLoaderManager> Manager;

public:
    /// True while the child holds the machine; a cut sets it to false.
    bool StartWorking = false;

private:
    /// Cuts made.
    std::int32_t treesCuttingCounter = 0;
    /// The tree of the latest cut.
    engine::Ref<engine::SceneObject> hitObj;

public:
    /// Seconds of one cut.
    static constexpr float kCutSeconds = 3;
    /// Trees in the scene: the last cut starts the fade.
    static constexpr int kTrees = 3;

    static void describe(engine::ScriptType<TreeCuttingMachineController>& t);

    /// The cut's move is over: the machine goes home and the tree leans.
    void enableMachineAgain();

protected:
    void onStart() override;
    void onFrame() override;

private:
    void cut(engine::SceneObject& machine, engine::SceneObject& tree);
};

}  // namespace game
