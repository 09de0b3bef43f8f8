// Registers the animation component by name, so that content can name it.
#pragma once

namespace engine {

/// Animation. Calling it again is harmless.
void registerAnimationTypes();

}  // namespace engine
