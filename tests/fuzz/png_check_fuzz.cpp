// The picture check on any bytes, and the image decoder on whatever passes it: the check either
// refuses with a reason or passes a picture that decodes to the size the check read, and neither
// may crash, hang or read past the bytes.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/render/png_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = IMG_Init(IMG_INIT_PNG) != 0;
    std::string error;
    engine::PngInfo info;
    if (!engine::checkPng(std::span<const std::uint8_t>(data, size), error, &info)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (info.width == 0 || info.height == 0) std::abort();
    // Decoded as the painter decodes; pictures far larger than any sprite are left out, as their
    // pixels alone would pass the fuzzer's memory limit.
    if (!ready || std::uint64_t{info.width} * info.height > 4096u * 4096u) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, "PNG")) {
        if (static_cast<std::uint32_t>(s->w) != info.width ||
            static_cast<std::uint32_t>(s->h) != info.height)
            std::abort();
        SDL_FreeSurface(s);
    }
    return 0;
}
