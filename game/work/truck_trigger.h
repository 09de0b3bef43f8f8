// The loader's claw. Touching a cut tree grabs it: the claws open, the tree hangs in the claw,
// the claw head tilts up and the claws close; the drop-side truck pulses to show where it goes.
// Touching the drop-side truck with a tree in the claw lays the tree into the truck's bed. After
// the third tree both trucks drive off and the washing scene of the chosen truck follows.
//
// The script sits on the claw's trigger object (a 3D box trigger), child 0 of the claw head; the
// head's children 1 and 2 are the two claws. While a tree is carried it is the trigger object's
// only child. The drop-side truck ("Drop Side Truck") has a 3D box collider over its bed, on only
// while a tree is carried, and wheels at children 2 and 3.
#pragma once

#include <cstdint>

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class TimberLoaderManager;

class TruckTrigger : public engine::Script {
    /// The scene's manager, found by type when the claw starts.
    engine::Ref<TimberLoaderManager> manager;
    /// The truck that received the latest tree.
    engine::Ref<engine::SceneObject> otherObj;
    /// Trees laid into the truck so far.
    std::int32_t treesCollectionCounter = 0;

public:
    /// The name of the truck that receives the trees.
    static constexpr std::string_view kDropSideName = "Drop Side Truck";
    /// Trees to load before the drive-off.
    static constexpr int kTrees = 3;

    static void describe(engine::ScriptType<TruckTrigger>& t);

    void moveTreeInTruck();
    void MoveTree();
    void CloseMachine();
    void EnableController();
    void moveTimberLoaderTruck();
    void loadwashingScene();

protected:
    void onStart() override;
    void onTriggerEnter(engine::Component& otherCollider) override;

private:
    void grab(engine::SceneObject& tree);
    void drop(engine::SceneObject& truck);
    void lockControls();
    void turnClaws(float angle);
    bool isCutTree(const engine::SceneObject& o) const;
};

}  // namespace game
