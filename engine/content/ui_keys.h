// Content keys that belong to the UI library (the "rect" of UI elements).
#pragma once

namespace engine {

/// Teaches every scene loader the "rect" key; Content does this when it is made.
void registerUiContentKeys();

}  // namespace engine
