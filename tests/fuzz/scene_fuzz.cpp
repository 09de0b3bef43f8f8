// A scene file of any text, loaded by the game itself (every game type registered, the shipped
// sprites, sounds and prefabs), played for one frame and drawn by the software painter, as a
// screenshot run draws it. A faulty file is one error line and the game stays where it was;
// nothing may crash, hang, trip a sanitizer or take more memory than the fuzzer allows.
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/content/scene_loader.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"

namespace {

struct Fixture {
    std::filesystem::path data;
    std::unique_ptr<app::GameHost> host;
    std::unique_ptr<engine::SdlPainter> painter;

    Fixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "truckyard-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) data = pattern;
        app::HostOptions options;
        options.assets = TRUCKYARD_ASSET_DIR;
        options.data = data;
        options.headless = true;
        options.quiet = true;
        host = std::make_unique<app::GameHost>(options);
        host->engine().log().setEcho(false);
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
        painter = engine::SdlPainter::offscreen(host->engine().log());
    }
    ~Fixture() {
        host.reset();
        painter.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& f = fixture();
    engine::Engine& e = f.host->engine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::SceneLoader& loader = f.host->content().loader();
    e.scenes().add("Fuzz", [&loader, text](engine::Engine& en) {
        loader.buildScene(en, engine::parseJsonText(text, "fuzz.json"), "fuzz.json");
    });
    e.loadScene("Fuzz");
    e.runFrame();
    if (f.painter) f.host->render().drawFrame(*f.painter);
    e.log().clear();
    return 0;
}
