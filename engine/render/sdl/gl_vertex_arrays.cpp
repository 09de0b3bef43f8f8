#include "engine/render/sdl/gl_vertex_arrays.h"

#include <cstring>

#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
#include <SDL_opengl.h>
#endif

namespace engine {

bool settleGlVertexArrays(SDL_Renderer* renderer) {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    (void)renderer;
    return false;
#else
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strcmp(info.name, "opengl") != 0)
        return false;
    // The renderer's context must be the current one: the calls below go to whatever is.
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (!window || SDL_GL_GetCurrentWindow() != window || !SDL_GL_GetCurrentContext()) return false;
    using IsEnabled = GLboolean(APIENTRY*)(GLenum);
    using VertexPointer = void(APIENTRY*)(GLint, GLenum, GLsizei, const void*);
    using DrawArrays = void(APIENTRY*)(GLenum, GLint, GLsizei);
    using ClientState = void(APIENTRY*)(GLenum);
    auto isEnabled = reinterpret_cast<IsEnabled>(SDL_GL_GetProcAddress("glIsEnabled"));
    auto vertexPointer = reinterpret_cast<VertexPointer>(SDL_GL_GetProcAddress("glVertexPointer"));
    auto drawArrays = reinterpret_cast<DrawArrays>(SDL_GL_GetProcAddress("glDrawArrays"));
    auto enable = reinterpret_cast<ClientState>(SDL_GL_GetProcAddress("glEnableClientState"));
    auto disable = reinterpret_cast<ClientState>(SDL_GL_GetProcAddress("glDisableClientState"));
    if (!isEnabled || !vertexPointer || !drawArrays || !enable || !disable) return false;
    // Only a change to an enabled array counts. SDL enables it at its first draw; it is left as
    // it was found.
    const bool wasEnabled = isEnabled(GL_VERTEX_ARRAY);
    if (!wasEnabled) enable(GL_VERTEX_ARRAY);
    // A new pointer each time, so that each draw sees a changed array. SDL replaces it before
    // its first draw, so nothing reads these.
    static const float unused[2 * 5] = {};
    for (int i = 0; i < 5; ++i) {
        vertexPointer(2, GL_FLOAT, 0, unused + 2 * i);
        drawArrays(GL_TRIANGLES, 0, 0);
    }
    if (!wasEnabled) disable(GL_VERTEX_ARRAY);
    return true;
#endif
}

}  // namespace engine
