// The engine's frame with many tweened sprites, drawn through the engine's renderer into a window
// (or an offscreen surface with --offscreen, or when there is no display): each of --sprites N
// objects (default 1,000; 0 is an empty scene, the camera's background only) has a sprite and its
// own looping move and scale tween. Runs --frames N frames (default 600) of the engine's frame
// loop (tweens, then drawing) and prints their times. With --ui the same pictures are UI images
// instead, laid out as a menu's are: a root canvas, a row panel stretched across it for each 40
// images, each image anchored in its row. bench/README.md says how to count the instructions it
// takes.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/frame_timing.h"
#include "engine/content/asset_catalogue.h"
#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_system.h"

namespace {

constexpr const char* kUsage =
    "usage: frame_bench [--frames N] [--warmup N] [--sprites N] [--ui] [--offscreen] "
    "[--picture FILE.png]";

std::filesystem::path defaultPicture() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "assets" / "sprites" / "common" / "lock.png";
}

// Sprites in a grid over the screen, each moving and scaling back and forth on its own timing.
void populate(engine::Engine& e, engine::TweenSystem& tweens, const engine::Sprite& picture,
              int count) {
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& o = e.createObject("Sprite");
        const float fx = static_cast<float>(i % 40) / 40, fy = static_cast<float>(i / 40 % 25) / 25;
        o.transform().setPosition({-9 + 18 * fx, -5 + 10 * fy, 0});
        o.transform().setLocalScale({0.5f, 0.5f, 1});
        auto& s = o.add<engine::SpriteRenderer>();
        s.sprite = picture;
        const float t = 0.8f + static_cast<float>(i % 17) / 17;
        tweens.moveTo(o, {.to = {-9 + 18 * fx + 0.7f, -5 + 10 * fy + 0.4f, 0},
                          .time = t,
                          .ease = "easeInOutQuad",
                          .loop = engine::LoopMode::PingPong});
        tweens.scaleTo(o, {.to = {0.8f, 0.8f, 1},
                           .time = t * 0.7f,
                           .ease = "linear",
                           .loop = engine::LoopMode::PingPong});
    }
}

// The same grid as UI images: a root canvas, a row panel for each 40 images stretched across it,
// each image anchored in its row, moving and scaling as the sprites do.
void populateUi(engine::Engine& e, engine::UiSystem& ui, engine::TweenSystem& tweens,
                const engine::Sprite& picture, int count) {
    engine::SceneObject& canvas = e.createObject("Canvas");
    canvas.add<engine::Canvas>();
    canvas.add<engine::RectTransform>();
    ui.layoutCanvases();
    engine::SceneObject* row = nullptr;
    for (int i = 0; i < count; ++i) {
        const float fx = static_cast<float>(i % 40) / 40, fy = static_cast<float>(i / 40 % 25) / 25;
        if (i % 40 == 0) {
            row = &e.createObject("Row", &canvas);
            auto& r = row->add<engine::RectTransform>();
            r.anchorMin = {0.05f, 0.04f + 0.92f * fy};
            r.anchorMax = {0.95f, 0.04f + 0.92f * fy};
            r.sizeDelta = {0, 40};
            r.setAnchoredPosition({0, 0, 0});
        }
        engine::SceneObject& o = e.createObject("Image", row);
        auto& r = o.add<engine::RectTransform>();
        r.anchorMin = r.anchorMax = {fx, 0.5f};
        r.sizeDelta = {picture->widthPx * 0.5f, picture->heightPx * 0.5f};
        r.setAnchoredPosition({0, 0, 0});
        o.add<engine::Image>().sprite = picture;
        const engine::Vec3 at = o.transform().position();
        const float t = 0.8f + static_cast<float>(i % 17) / 17;
        tweens.moveTo(o, {.to = {at.x + 0.7f, at.y + 0.4f, at.z},
                          .time = t,
                          .ease = "easeInOutQuad",
                          .loop = engine::LoopMode::PingPong});
        tweens.scaleTo(o, {.to = {1.6f, 1.6f, 1},
                           .time = t * 0.7f,
                           .ease = "linear",
                           .loop = engine::LoopMode::PingPong});
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::FrameOptions options = bench::parseFrameOptions(argc, argv, kUsage);
    const std::filesystem::path picturePath =
        options.picture.empty() ? defaultPicture() : std::filesystem::path(options.picture);
    int w = 0, h = 0;
    if (options.sprites > 0 && !engine::readPngSize(picturePath, w, h)) {
        std::fprintf(stderr, "frame_bench: %s is not a PNG (see --picture)\n", picturePath.c_str());
        return 2;
    }
    const bool window = !options.offscreen && getenv("DISPLAY");
    if (SDL_Init(window ? SDL_INIT_VIDEO : 0) != 0) {
        std::fprintf(stderr, "frame_bench: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);

    engine::Engine e;
    e.log().setEcho(true);
    auto& tweens = e.addModule<engine::TweenSystem>();
    auto& ui = e.addModule<engine::UiSystem>();
    auto& render = e.addModule<engine::RenderSystem>();
    engine::SceneObject& cameraObject = e.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0, 0, -10});
    cameraObject.add<engine::Camera>();
    auto sprite = std::make_shared<engine::SpriteAsset>();
    sprite->name = picturePath.stem().string();
    sprite->path = picturePath.string();
    sprite->widthPx = static_cast<float>(w);
    sprite->heightPx = static_cast<float>(h);
    if (options.ui) {
        engine::registerUiTypes();
        populateUi(e, ui, tweens, sprite, options.sprites);
    } else {
        populate(e, tweens, sprite, options.sprites);
    }

    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::SdlPainter> painter;
    if (window) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        sdlWindow = SDL_CreateWindow("frame_bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     1280, 720, 0);
        if (sdlWindow) renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) {
            std::fprintf(stderr, "frame_bench: no window renderer: %s\n", SDL_GetError());
            return 1;
        }
        painter = std::make_unique<engine::SdlPainter>(renderer, e.log());
    } else {
        painter = engine::SdlPainter::offscreen(e.log());
        if (!painter) return 1;
    }
    render.setPainter(painter.get());

    bench::FrameTimes times;
    for (long f = 0; f < options.warmup + options.frames; ++f) {
        if (f == options.warmup) BENCH_COUNT_START();
        SDL_Event ev;
        while (window && SDL_PollEvent(&ev)) {
        }
        if (f >= options.warmup) times.start();
        e.runFrame();
        if (f >= options.warmup) times.stop();
    }
    BENCH_COUNT_STOP();
    std::printf("%d %s, %s\n", options.sprites, options.ui ? "UI images" : "sprites",
                window ? "window" : "offscreen");
    times.print("engine frame");
    render.setPainter(nullptr);
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
