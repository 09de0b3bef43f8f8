// Supports: one resizable window letterboxed to 1920 x 1080, vsync when the driver offers it
// (otherwise the loop paces itself to about 60 frames a second), mouse and touch as the primary
// pointer (touch-synthesised mouse events are ignored), Escape / Android back as the back key,
// focus loss and minimising as a forced release, keeping the screen awake on request.
// Does not support: several windows, gamepads, a full-screen toggle.
#include "app/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/advert_card.h"
#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device.h"
#include "engine/platform/simulated_ad_network.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// SDL events waiting for the input module's next read; while an advert covers the screen the
// pointer belongs to the advert card.
class SdlInputSource : public engine::InputSource {
public:
    SdlInputSource(SDL_Renderer* renderer, AdvertCard& card) : renderer_(renderer), card_(card) {}

    void handle(const SDL_Event& e, SDL_Window* window) {
        using T = engine::InputEvent::Type;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    return;
                pointer(e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp,
                        engine::kMousePointer,
                        logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                return;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) return;
                pointer(T::PointerMove, engine::kMousePointer,
                        logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                return;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                const int id =
                    static_cast<int>(e.tfinger.fingerId % 1000000) + 1;  // never the mouse's 0
                const T type = e.type == SDL_FINGERDOWN ? T::PointerDown
                               : e.type == SDL_FINGERUP ? T::PointerUp
                                                        : T::PointerMove;
                pointer(type, id,
                        logical(e.tfinger.x * static_cast<float>(w),
                                e.tfinger.y * static_cast<float>(h)));
                return;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) return;
                if (e.key.keysym.sym == SDLK_ESCAPE ||
                    e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                    events_.push_back({e.type == SDL_KEYDOWN ? T::BackDown : T::BackUp, 0, {}});
                return;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    events_.push_back({T::FocusLost, 0, {}});
                return;
            case SDL_APP_WILLENTERBACKGROUND:
                events_.push_back({T::FocusLost, 0, {}});
                return;
            default:
                return;
        }
    }

    void poll(std::vector<engine::InputEvent>& out) override {
        // An advert coming up counts as a release, so no hold-to-drive button stays held.
        const bool covered = card_.showing();
        if (covered && !covered_) out.push_back({engine::InputEvent::Type::FocusLost, 0, {}});
        covered_ = covered;
        out.insert(out.end(), events_.begin(), events_.end());
        events_.clear();
    }

private:
    void pointer(engine::InputEvent::Type type, int id, engine::Vec2 at) {
        if (card_.showing()) {
            if (type == engine::InputEvent::Type::PointerDown) card_.tap(at);
            return;
        }
        events_.push_back({type, id, at});
    }
    engine::Vec2 logical(float windowX, float windowY) const {
        float x = 0, y = 0;
        SDL_RenderWindowToLogical(renderer_, static_cast<int>(windowX), static_cast<int>(windowY),
                                  &x, &y);
        return {x, 1080.0f - y};
    }

    SDL_Renderer* renderer_;
    AdvertCard& card_;
    std::vector<engine::InputEvent> events_;
    bool covered_ = false;
};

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

int runWindow(GameHost& host, const WindowOptions& options) {
    const auto started = Clock::now();
    engine::Log& log = host.engine().log();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log.error(std::string("cannot open a window: ") + SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("Truck Yard", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        log.error(std::string("cannot open a window: ") + SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log.error(std::string("cannot draw in the window: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    log.info(std::string("drawing with SDL's ") + info.name + " renderer" +
             (vsync ? " at the display's refresh rate" : ""));

    {
        engine::SdlPainter painter(renderer, log);
        AdvertCard card(host.simulatedAds(), host.content().assets());
        host.render().addOverlay([&card](engine::Painter& p) { card.draw(p); });
        host.render().setPainter(&painter);
        auto& source = host.input().useSource<SdlInputSource>(renderer, card);
        engine::Device& device = host.device();

        host.launch();
        bool running = true;
        bool reported = false;
        long frame = 0;
        auto last = Clock::now();
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                source.handle(e, window);
            }
            const auto now = Clock::now();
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
            if (!vsync) {
                const auto spent = Clock::now() - now;
                const auto budget = std::chrono::microseconds(16667);
                if (spent < budget)
                    SDL_Delay(static_cast<Uint32>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(budget - spent)
                            .count()));
            }
        }
        host.render().setPainter(nullptr);
        host.input().useSource<engine::ScriptedInput>();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}

}  // namespace app
