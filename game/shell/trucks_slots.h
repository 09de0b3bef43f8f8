// Where a truck of the carousel stands and where it goes on a turn.
#pragma once

#include "engine/core/script.h"

namespace game {

class TrucksSlots : public engine::Script {
public:
    engine::Ref<engine::SceneObject> backSlot;     ///< where a backward turn takes the truck
    engine::Ref<engine::SceneObject> currentSlot;  ///< where it stands
    engine::Ref<engine::SceneObject> fowardSlot;   ///< where a forward turn takes it

    static void describe(engine::ScriptType<TrucksSlots>& t);
};

}  // namespace game
