// The offscreen painter's pictures: when they are decoded and released, and what a damaged or
// missing one looks like.
#include "engine/render/sdl_painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct PainterTest : ::testing::Test {
    Engine e;
    fs::path dir = fs::temp_directory_path() / ("painter_test_" + std::to_string(::getpid()));
    std::unique_ptr<SdlPainter> painter;

    PainterTest() {
        e.log().setEcho(false);
        fs::create_directories(dir);
        IMG_Init(IMG_INIT_PNG);
        painter = SdlPainter::offscreen(e.log());
        e.addModule<RenderSystem>(painter.get());
    }
    ~PainterTest() override { fs::remove_all(dir); }

    // A 100 x 100 picture of one colour, as a sprite.
    Sprite picture(const std::string& name, SDL_Color c) {
        const fs::path file = dir / (name + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        auto sprite = std::make_shared<SpriteAsset>();
        sprite->name = name;
        sprite->path = file.string();
        return sprite;
    }
    static void camera(Engine& engine) {
        auto& cam = engine.createObject("Main Camera").add<Camera>();
        cam.object().transform().setPosition({0, 0, -10});
        cam.background = {0, 0, 0, 1};
    }
    static SpriteRenderer& show(Engine& engine, const Sprite& s, Vec3 at, bool active = true) {
        auto& o = engine.createObject(spriteName(s));
        o.transform().setPosition(at);
        o.setActive(active);
        auto& r = o.add<SpriteRenderer>();
        r.sprite = s;
        return r;
    }
    std::array<int, 4> pixelAt(float x, float y) {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(
            painter->pixel(static_cast<int>(960 + x * 100), static_cast<int>(540 + y * 100), p));
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(PainterTest, PicturesAreDecodedWhenTheirSceneLoadsAndReleasedWithIt) {
    ASSERT_NE(painter, nullptr);
    const Sprite red = picture("red", {255, 0, 0, 255}), blue = picture("blue", {0, 0, 255, 255}),
                 green = picture("green", {0, 255, 0, 255});
    // The first scene shows red, and holds blue on an object not shown yet; a survivor shows
    // green in every scene.
    e.scenes().add("First", [&](Engine& en) {
        camera(en);
        show(en, red, {0, 0, 0});
        show(en, blue, {2, 0, 0}, false);
        en.keepAcrossScenes(show(en, green, {-2, 0, 0}).object());
    });
    e.scenes().add("Second", [&](Engine& en) {
        camera(en);
        show(en, blue, {0, 0, 0});
    });
    e.loadScene("First");
    e.runFrame();
    EXPECT_EQ(painter->texturesHeld(), 3u) << "every picture the scene holds, shown or not";

    e.loadScene("Second");
    e.runFrame();
    EXPECT_EQ(painter->texturesHeld(), 2u) << "red went with the first scene; green survives";
    EXPECT_EQ(pixelAt(0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(-2, 0), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(PainterTest, ADamagedOrMissingPictureIsOneErrorLineAndAPlaceholder) {
    ASSERT_NE(painter, nullptr);
    const Sprite good = picture("good", {255, 0, 0, 255});
    // The length of the picture's data chunk runs far past the end of the file.
    const Sprite damaged = picture("damaged", {0, 0, 255, 255});
    {
        std::fstream f(damaged->path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(33);  // the chunk after the 8-byte signature and the 25-byte header
        const char huge[4] = {0x00, 0x7f, 0x00, 0x00};
        f.write(huge, 4);
    }
    auto missing = std::make_shared<SpriteAsset>();
    missing->name = "gone";
    missing->path = (dir / "gone.png").string();
    camera(e);
    show(e, good, {-3, 0, 0});
    show(e, damaged, {0, 0, 0});
    show(e, missing, {3, 0, 0});
    for (int frame = 0; frame < 3; ++frame)
        e.runFrame();

    EXPECT_EQ(e.log().count(LogLevel::Error), 2u);
    EXPECT_TRUE(e.log().contains("sprite 'damaged'"));
    EXPECT_TRUE(e.log().contains("runs past the end"));
    EXPECT_TRUE(e.log().contains("sprite 'gone'"));
    EXPECT_EQ(pixelAt(-3, 0), (std::array<int, 4>{255, 0, 0, 255}));
    for (float x : {0.0f, 3.0f}) {
        const auto p = pixelAt(x, 0);
        EXPECT_EQ(p[0], p[2]) << "a grey placeholder at " << x;
        EXPECT_GE(p[0], 190) << x;
    }
}

}  // namespace
}  // namespace engine
