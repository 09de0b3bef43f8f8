// The comparison for frame_bench: a bare SDL2 program that draws the same work with no engine.
// Each of --sprites N pictures (default 1,000; 0 draws only the cleared background) moves and
// scales back and forth on its own timing, computed in plain code, and is drawn with one
// SDL_RenderCopyExF into a window (or an offscreen surface with --offscreen, or when there is no
// display) of the 1920 x 1080 reference size. Runs --frames N frames (default 600) and prints
// their times, after --warmup N frames (default 30) that are neither timed nor counted;
// --warmup 0 --frames 1 makes it a start-to-first-frame comparison.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/frame_timing.h"

namespace {

constexpr const char* kUsage =
    "usage: bare_sdl_bench [--frames N] [--warmup N] [--sprites N] [--offscreen] [--picture "
    "FILE.png]";

std::filesystem::path defaultPicture() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "assets" / "sprites" / "common" / "lock.png";
}

struct Mover {
    float x0, y0, x1, y1;  // reference pixels
    float period;          // seconds one way
};

float pingPong(float t, float period) {
    const float phase = std::fmod(t / period, 2.0f);
    return phase < 1 ? phase : 2 - phase;
}

float easeInOutQuad(float x) {
    return x < 0.5f ? 2 * x * x : 1 - (-2 * x + 2) * (-2 * x + 2) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    bench::FrameOptions options = bench::parseFrameOptions(argc, argv, kUsage);
    const std::filesystem::path picture =
        options.picture.empty() ? defaultPicture() : std::filesystem::path(options.picture);
    const bool window = !options.offscreen && getenv("DISPLAY");
    if (SDL_Init(window ? SDL_INIT_VIDEO : 0) != 0) {
        std::fprintf(stderr, "bare_sdl_bench: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    if (window) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        sdlWindow = SDL_CreateWindow("bare_sdl_bench", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
        if (sdlWindow) renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED);
        if (renderer) SDL_RenderSetLogicalSize(renderer, 1920, 1080);
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    if (!renderer) {
        std::fprintf(stderr, "bare_sdl_bench: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* texture = nullptr;
    int tw = 1, th = 1;
    if (options.sprites > 0) {
        texture = IMG_LoadTexture(renderer, picture.c_str());
        if (!texture) {
            std::fprintf(stderr, "bare_sdl_bench: %s: %s\n", picture.c_str(), IMG_GetError());
            return 2;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    }
    std::vector<Mover> movers;
    for (int i = 0; i < options.sprites; ++i) {
        const float fx = static_cast<float>(i % 40) / 40, fy = static_cast<float>(i / 40 % 25) / 25;
        const float x = 60 + 1800 * fx, y = 40 + 1000 * fy;
        movers.push_back({x, y, x + 70, y + 40, 0.8f + static_cast<float>(i % 17) / 17});
    }

    bench::FrameTimes times;
    for (long f = 0; f < options.warmup + options.frames; ++f) {
        if (f == options.warmup) BENCH_COUNT_START();
        SDL_Event ev;
        while (window && SDL_PollEvent(&ev)) {
        }
        if (f >= options.warmup) times.start();
        const float t = static_cast<float>(f) / 60;
        SDL_SetRenderDrawColor(renderer, 142, 209, 247, 255);
        SDL_RenderClear(renderer);
        for (const Mover& m : movers) {
            const float k = easeInOutQuad(pingPong(t, m.period));
            const float s = 0.5f + 0.3f * pingPong(t, m.period * 0.7f);
            const float w = tw * s, h = th * s;
            const SDL_FRect dst{m.x0 + (m.x1 - m.x0) * k - w / 2,
                                1080 - (m.y0 + (m.y1 - m.y0) * k) - h / 2, w, h};
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, 0, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
        if (f >= options.warmup) times.stop();
        // The line the game also writes, for start_bench --first-frame.
        if (f == 0) std::fputs("first frame drawn\n", stderr);
    }
    BENCH_COUNT_STOP();
    std::printf("%d sprites, %s\n", options.sprites, window ? "window" : "offscreen");
    times.print("bare SDL frame");
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
