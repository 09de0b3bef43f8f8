/*
 * Registers no fields or methods for the component's script type.
 */
#include "game/ads/admob_mediation.h"

#include "engine/core/describe.h"

namespace game {

void AdmobMediation::describe(engine::ScriptType<AdmobMediation>&) {}

}  // namespace game
