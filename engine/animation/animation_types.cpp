/*
 * Passes the Animation component type to registerType, under the function's own name.
 */
#include "engine/animation/animation_types.h"

#include "engine/animation/animation.h"
#include "engine/core/describe.h"

namespace engine {

void registerAnimationTypes() {
    registerType<Animation>();
}

}  // namespace engine
