// Mesa's OpenGL drivers treat a vertex array that was changed before more than four draws as
// "dynamic", and feed a dynamic array's vertices in another way. SDL's OpenGL renderer sets its
// arrays anew before every draw, so a program's fifth draw switches, and a software driver
// (llvmpipe) then compiles its vertex shader a second time: about 110 M instructions, a twelfth
// of the game's start. Marking the array dynamic before anything is drawn leaves one
// compilation. Other drivers only see a vertex pointer set and empty draws.
#pragma once

#include <SDL.h>

namespace engine {

/// On SDL's OpenGL renderer, its context current: sets the vertex array five times, each followed
/// by a draw of no vertices. The array's enabled state is left as it was, and SDL sets its own
/// arrays before each of its draws. True when it did (false on other renderers, or when the
/// renderer's context is not the current one).
bool settleGlVertexArrays(SDL_Renderer* renderer);

}  // namespace engine
