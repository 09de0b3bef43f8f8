/*
 * Binds the three slot references by name; the script has no start or frame step.
 */
#include "game/shell/trucks_slots.h"

#include "engine/core/describe.h"

namespace game {

void TrucksSlots::describe(engine::ScriptType<TrucksSlots>& t) {
    t.field("backSlot", &TrucksSlots::backSlot)
        .field("currentSlot", &TrucksSlots::currentSlot)
        .field("fowardSlot", &TrucksSlots::fowardSlot);
}

}  // namespace game
