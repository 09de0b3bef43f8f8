// Supports: one resizable window letterboxed to 1920 x 1080, desktop full screen (--fullscreen,
// F11 toggles), vsync when the driver offers it and a sleep that holds the loop to the display's
// rate in every case, mouse and touch as the primary pointer (touch-synthesised mouse events are
// ignored), Escape / Android back as the back key, focus loss and minimising as a forced release,
// keeping the screen awake on request.
// Does not support: several windows, gamepads, drivers that show nothing (offscreen, dummy).
#include "app/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/advert_card.h"
#include "app/game_host.h"
#include "app/sdl_input.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl/sdl_mixer_backend.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// The refresh rate of the window's display, 60 when the display does not say.
int displayRate(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void toggleFullscreen(SDL_Window* window) {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                      SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

long residentKilobytes() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        std::getline(in, key);
    }
    return 0;
}

}  // namespace

void tuneAllocator() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bool openDisplay() {
    // With no X display, no Wayland display named and nowhere for Wayland's default socket, there
    // is nothing to probe (and probing for Wayland there prints a complaint of its own).
    auto unset = [](const char* name) {
        const char* v = SDL_getenv(name);
        return !v || !*v;
    };
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY") &&
        unset("XDG_RUNTIME_DIR"))
        return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Set before the game host starts opening the audio device beside the main thread: SDL's
    // hints are not to be changed while another thread reads them.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    return true;
}

int runWindow(GameHost& host, const WindowOptions& options) {
    const auto started = Clock::now();
    engine::Log& log = host.engine().log();
    // SDL is not quit while the audio device may still be opening beside this thread.
    auto quit = [&host] {
        engine::settleAudioBackend(host.audio().backend());
        SDL_Quit();
    };
    if (!openDisplay()) {
        std::cerr << kNoDisplay << "\n";
        quit();
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow("Truck Yard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (!window) {
        log.error(std::string("cannot open a window: ") + SDL_GetError());
        quit();
        return 1;
    }
    // The start scene is built, and its pictures read and decoded beside this thread, while the
    // GL driver starts up in SDL_CreateRenderer: the two took a quarter of the time to the
    // first frame one after the other.
    host.launch();
    host.engine().buildPendingScene();
    const std::vector<engine::Sprite> startPictures = host.render().loadedSprites();
    std::shared_ptr<engine::SdlPainter::Reads> pictures =
        engine::SdlPainter::readAhead(startPictures);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log.error(std::string("cannot draw in the window: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        quit();
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // A driver may claim vsync and not wait (a virtual display does not), so every frame is
    // slept out to a refresh measured from its own start. A present that really waits ends at a
    // refresh, just short of that mark, so the sleep is then no more than a rounding.
    const int rate = displayRate(window);
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / rate);
    log.info(std::string("drawing with SDL's ") + info.name + " renderer, " + std::to_string(rate) +
             " frames a second" + (vsync ? " with vsync" : ""));

    {
        engine::SdlPainter painter(renderer, log);
        painter.useTextures(startPictures, std::move(pictures));
        AdvertCard card(host.simulatedAds(), host.content().assets());
        host.render().addOverlay([&card](engine::Painter& p) { card.draw(p); });
        host.render().setPainter(&painter);
        auto& source = host.input().useSource<SdlInputSource>(card);
        engine::Device& device = host.device();

        bool running = true;
        bool reported = false;
        long frame = 0;
        auto last = Clock::now();
        while (running) {
            const auto now = Clock::now();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
                    if (!e.key.repeat) toggleFullscreen(window);
                    continue;
                }
                source.handle(e);
            }
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            host.engine().runFrame(dt);
            ++frame;
            if (!reported) {
                reported = true;
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                log.info("first frame drawn " + std::to_string(static_cast<long>(ms)) +
                         " ms after start; " + std::to_string(residentKilobytes() / 1024) +
                         " MB resident");
            }
            if (options.screenshot && frame == options.screenshotFrames) {
                auto offscreen = engine::SdlPainter::offscreen(log);
                std::string error;
                if (offscreen) {
                    host.render().drawFrame(*offscreen);
                    if (!offscreen->savePng(*options.screenshot, error))
                        log.error("screenshot not written: " + error);
                    else
                        log.info("screenshot written to " + options.screenshot->string());
                }
            }
            if (device.keepScreenAwake()) SDL_DisableScreenSaver();
            if (device.quitRequested() || (options.maxFrames > 0 && frame >= options.maxFrames))
                running = false;
            // The last frame is not slept out: nothing follows it to pace.
            if (running) std::this_thread::sleep_until(now + period);
        }
        log.info("last frame drawn after " + std::to_string(frame) + " frames");
        host.render().setPainter(nullptr);
        host.input().useSource<engine::ScriptedInput>();
    }
    if (options.leaveToExit) {
        SDL_HideWindow(window);
        return 0;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    quit();
    return 0;
}

}  // namespace app
