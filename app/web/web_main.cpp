// The game as a web page: the browser owns the loop (one frame per animation frame), the content
// is packed at /assets, the stored settings live in /data, an IndexedDB-backed folder the page
// loads before main() and writes back after every stored change. With a scenario
// (`?script=NAME&headless=1`, passed here as --headless --script FILE) the page runs it on the
// fixed clock as the desktop's --headless --script does, in slices that let the page breathe, and
// ends with the line "scenario NAME: passed" or "scenario NAME: failed".
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/advert_card.h"
#include "app/game_host.h"
#include "app/options.h"
#include "app/scenario_host.h"
#include "app/sdl_input.h"
#include "engine/audio/sdl/gesture_opened_backend.h"
#include "engine/automation/scenario.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"
#include "game/register_game.h"

extern "C" void truckyard_keep_audio_helpers();  // library.js

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";
constexpr const char* kScenarioData = "/tmp/scenario-data";

// The game host and what the page's test hooks ask of it, for the exported functions.
struct Page {
    std::unique_ptr<app::GameHost> host;
    std::unique_ptr<app::ScenarioHost> probeHost;
    std::unique_ptr<engine::ScenarioRunner> probe;
    std::string answer;  // the text the last hook returned, alive until the next call
    long frames = 0;
};
Page page;

// Scenario hooks on the running game; a scenario host that leaves the device's network as it
// was (a scenario run sets it itself).
void makeProbe() {
    auto& device = page.host->device();
    const auto forced = device.reachabilityOverride();
    page.probeHost = std::make_unique<app::ScenarioHost>(*page.host);
    device.setReachabilityOverride(forced);
    page.probe =
        std::make_unique<engine::ScenarioRunner>(*page.probeHost, std::cout, game::scenarioGame());
}

// ---------------------------------------------------------------------------------------------
// Stored settings: the folder is written back to IndexedDB when a file in it has changed.

struct Stamp {
    long long mtime = 0;
    long long size = -1;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size)};
}

class StoreWatch {
public:
    void check() {
        const Stamp now[] = {stampOf(std::string(kData) + "/settings.db"),
                             stampOf(std::string(kData) + "/settings.db-journal"),
                             stampOf(std::string(kData) + "/settings.db-wal")};
        // The page counts the writes into the folder: two changes within one second look alike
        // to stat, which has whole seconds here.
        const int writes = EM_ASM_INT({ return Module.truckyardDataWrites | 0; });
        bool changed = writes != writes_;
        writes_ = writes;
        for (int i = 0; i < 3; ++i) {
            if (!(now[i] == last_[i])) changed = true;
            last_[i] = now[i];
        }
        // The first frame writes back what the start did (a fresh store, a damaged one set
        // aside), every later one what it changed.
        if (changed)
            EM_ASM({
                if (Module.truckyardFlush) Module.truckyardFlush();
            });
    }

private:
    Stamp last_[3];
    int writes_ = -1;
};

// ---------------------------------------------------------------------------------------------
// The game

struct Game {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::SdlPainter> painter;
    std::unique_ptr<app::AdvertCard> card;
    app::SdlInputSource* source = nullptr;
    StoreWatch store;
    double last = 0;
    bool menuReady = false;
};

void gameFrame(void* arg) {
    auto& g = *static_cast<Game*>(arg);
    app::GameHost& host = *page.host;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The back key is the browser's own: the page has no exit box.
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
            (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
            continue;
        g.source->handle(e);
    }
    const double now = emscripten_get_now();
    const float dt = static_cast<float>((now - g.last) / 1000.0);
    g.last = now;
    host.engine().runFrame(dt);
    ++page.frames;
    if (page.frames == 1) std::puts("first frame");
    if (!g.menuReady && page.probe->check("expect scene 0MainScene").empty() &&
        page.probe
            ->check("expect interactable @MainManager.loadSelectedScene(\"2SelectionScene\") true")
            .empty()) {
        g.menuReady = true;
        std::puts("menu ready");
    }
    g.store.check();
}

int runGame() {
    app::GameHost& host = *page.host;
    engine::Log& log = host.engine().log();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Touches are the game's pointers; the mouse SDL would make of them is not.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log.error(std::string("cannot start SDL's video: ") + SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    auto* g = new Game;  // lives as long as the page
    g->window = SDL_CreateWindow("Truck Yard", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 cssW > 0 ? static_cast<int>(cssW) : 1280,
                                 cssH > 0 ? static_cast<int>(cssH) : 720,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!g->window) {
        log.error(std::string("cannot open a window: ") + SDL_GetError());
        return 1;
    }
    host.launch();
    host.engine().buildPendingScene();
    g->renderer = SDL_CreateRenderer(g->window, -1, SDL_RENDERER_ACCELERATED);
    if (!g->renderer) g->renderer = SDL_CreateRenderer(g->window, -1, SDL_RENDERER_SOFTWARE);
    if (!g->renderer) {
        log.error(std::string("cannot draw in the page: ") + SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g->renderer, &info);
    log.info(std::string("drawing with SDL's ") + info.name + " renderer");
    g->painter = std::make_unique<engine::SdlPainter>(g->renderer, log);
    g->painter->useTextures(host.render().loadedSprites());
    g->card = std::make_unique<app::AdvertCard>(host.simulatedAds(), host.content().assets());
    host.render().addOverlay([card = g->card.get()](engine::Painter& p) { card->draw(p); });
    host.render().setPainter(g->painter.get());
    g->source = &host.input().useSource<app::SdlInputSource>(*g->card);
    makeProbe();
    g->last = emscripten_get_now();
    // main() returns and the page goes on: the browser calls a frame per animation frame.
    emscripten_set_main_loop_arg(gameFrame, g, 0, 0);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// A scenario, headless

// Hands the page back to the browser for a moment whenever a slice of the run has taken its
// time, so a long scenario leaves the page responsive (the frames themselves stay on the fixed
// clock: only wall time passes in between).
class Breather : public engine::Module {
public:
    using Module::Module;
    void render() override {
        ++page.frames;
        const double now = emscripten_get_now();
        if (now - sliceStart_ < kSliceMs) return;
        emscripten_sleep(0);
        sliceStart_ = emscripten_get_now();
    }

private:
    static constexpr double kSliceMs = 12;
    double sliceStart_ = emscripten_get_now();
};

std::string scenarioName(const std::filesystem::path& file) {
    return file.stem().string();
}

int runScenario(const std::filesystem::path& file) {
    page.host->engine().addModule<Breather>();
    const int result = app::runScenarioFile(*page.host, file);
    makeProbe();
    std::cout << "scenario " << scenarioName(file) << ": "
              << (result == engine::ScenarioRunner::Passed ? "passed" : "failed") << std::endl;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the page's script and its tests call

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* ty_expect(const char* line) {
    if (!page.probe) return "the game has not started";
    page.answer = page.probe->check(line ? line : "");
    return page.answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ty_object_point(const char* objectRef) {
    page.answer.clear();
    if (!page.probe || !objectRef) return "";
    std::string why;
    engine::SceneObject* object = page.probe->find(objectRef, why);
    if (!object) return "";
    // The game's picture points have y up; the page's, like the scenario's pointer, y down.
    const engine::Vec2 p = app::screenPointOf(page.host->engine(), *object);
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", p.x, 1080.0 - p.y);
    page.answer = text;
    return page.answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int ty_audio_state() {
    return engine::gestureAudioState();
}

EMSCRIPTEN_KEEPALIVE int ty_music_playing() {
    return engine::gestureMusicPlaying() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int ty_frame_count() {
    return static_cast<int>(page.frames);
}

// The first touch, click or key: called from inside the browser's handler of it.
EMSCRIPTEN_KEEPALIVE void ty_user_gesture() {
    truckyard_keep_audio_helpers();
    engine::openGestureAudio();
}

}  // extern "C"

int main(int argc, char** argv) {
    // The page's only pause is between a scenario's slices (Breather). SDL would otherwise hand
    // the browser control in the middle of every present, leaving a frame half run while input
    // and the test hooks call in.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    app::Options options;
    try {
        options = app::parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "truckyard: " << e.what() << "\n";
        return 2;
    }
    options.host.assets = kAssets;
    if (options.script) options.host.headless = true;
    if (options.host.headless) {
        // A scenario plays on a store of its own, never on the player's.
        std::error_code ec;
        std::filesystem::remove_all(kScenarioData, ec);
        options.host.data = kScenarioData;
    } else {
        options.host.data = kData;
    }
    page.host = std::make_unique<app::GameHost>(options.host);
    if (options.script) return runScenario(*options.script);
    return runGame();
}
