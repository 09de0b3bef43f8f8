// The truckyard executable: the game in a window, or headless for scenarios and screenshots.
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/game_host.h"
#include "app/options.h"
#include "app/scenario_host.h"
#include "app/sdl_window.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl/sdl_mixer_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"

namespace {

// A data folder of its own for a headless run, removed when the run ends.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "truckyard-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

int headless(app::GameHost& host, const app::Options& o) {
    if (o.script) return app::runScenarioFile(host, *o.script);
    host.launch();
    for (long i = 0; i < (o.frames > 0 ? o.frames : 60); ++i)
        host.engine().runFrame();
    const bool started = host.startSceneLoaded();
    if (!started) std::cerr << "truckyard: the start scene '" << o.host.scene << "' did not load\n";
    if (o.window.screenshot) {
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
        auto painter = engine::SdlPainter::offscreen(host.engine().log());
        std::string error;
        if (!painter) return 1;
        host.render().drawFrame(*painter);
        if (!painter->savePng(*o.window.screenshot, error)) {
            std::cerr << "screenshot not written: " << error << "\n";
            return 1;
        }
    }
    return started ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    app::tuneAllocator();
    app::Options options;
    try {
        options = app::parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "truckyard: " << e.what() << "\n" << app::usage();
        return 2;
    }
    if (options.help) {
        std::cout << app::usage();
        return 0;
    }
    // Before anything loads, so a run that cannot show a window says so at once.
    if (!options.host.headless && !app::openDisplay()) {
        std::cerr << app::kNoDisplay << "\n";
        return 1;
    }
    if (options.host.assets.empty()) options.host.assets = app::defaultAssetFolder(argv[0]);
    std::optional<TemporaryFolder> fresh;
    if (options.host.headless && !options.host.data) {
        fresh.emplace();
        options.host.data = fresh->path;
    }
    std::optional<app::GameHost> host;
    host.emplace(options.host);
    if (options.host.headless) return headless(*host, options);
    // Closing: the game host goes (its objects' last callbacks, the settings file closed), then
    // the process ends at once; tearing down the GL driver, SDL and the audio device took some
    // 30 to 70 ms after the last frame and kept nothing safe.
    options.window.leaveToExit = true;
    const int code = app::runWindow(*host, options.window);
    engine::leaveAudioDeviceForExit(host->audio().backend());
    host.reset();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}
