// The offscreen painter's pictures: when they are decoded and released, and what a damaged or
// missing one looks like. An accelerated painter's batches: what they draw, in what order.
#include "engine/render/sdl/sdl_painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <fstream>
#include <limits>
#include <string_view>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/gl_vertex_arrays.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Saves the surface as dir/name.png (and frees it): the sprite of that picture.
Sprite savedSprite(const fs::path& dir, const std::string& name, SDL_Surface* s) {
    const fs::path file = dir / (name + ".png");
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->name = name;
    sprite->path = file.string();
    return sprite;
}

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
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        return savedSprite(dir, name, s);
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

// Quads far larger than the picture (a UI element of a million pixels, turned or not) are cut
// to the picture before SDL's software path sees them: each shows where it covers the picture,
// with the part of its own picture that lies there, and nothing is made for the rest of it.
TEST_F(PainterTest, AHugeQuadIsCutToThePictureAndShowsWhatCoversIt) {
    // Left half red, right half green.
    SDL_Surface* halves = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(halves, nullptr, SDL_MapRGBA(halves->format, 255, 0, 0, 255));
    SDL_Rect right{50, 0, 50, 100};
    SDL_FillRect(halves, &right, SDL_MapRGBA(halves->format, 0, 255, 0, 255));
    const Sprite sprite = savedSprite(dir, "halves", halves);
    using Rgba = std::array<int, 4>;
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Case {
        const char* what;
        float halfWidth, halfHeight, angleDegrees;
        Vec2 centre;
        std::vector<std::pair<Vec2, Rgba>> expect;  // reference points and their colours
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a hundred thousand pixels square, centred", 5e4f, 5e4f, 0, {960, 540},
         {{{100, 100}, red}, {{959, 1000}, red}, {{961, 50}, green}, {{1900, 1070}, green}}},
        {"a million pixels square, centred", 5e5f, 5e5f, 0, {960, 540},
         {{{10, 10}, red}, {{955, 540}, red}, {{965, 540}, green}, {{1910, 10}, green}}},
        // SDL's software path takes whole texels, 40 pixels each here.
        {"its halves' border crossing the picture at x 900", 2000, 5e6f, 0, {900, 540},
         {{{820, 540}, red}, {{980, 540}, green}, {{0, 0}, red}, {{1919, 1079}, green}}},
        {"a million pixels, turned upside down", 5e5f, 5e5f, 180, {960, 540},
         {{{10, 10}, green}, {{955, 540}, green}, {{965, 540}, red}, {{1910, 10}, red}}},
        {"a million pixels wholly beside the picture", 5e5f, 5e5f, 0, {-6e5f, 540},
         {{{10, 10}, black}, {{1910, 1070}, black}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float a = c.angleDegrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
        auto corner = [&](float x, float y) {
            return Vec2{c.centre.x + x * cs - y * sn, c.centre.y + x * sn + y * cs};
        };
        const Vec2 corners[4] = {
            corner(-c.halfWidth, -c.halfHeight), corner(c.halfWidth, -c.halfHeight),
            corner(c.halfWidth, c.halfHeight), corner(-c.halfWidth, c.halfHeight)};
        painter->begin({0, 0, 0, 1});
        painter->quad(sprite, corners, {0, 0}, {1, 1}, {1, 1, 1, 1});
        painter->end();
        for (const auto& [at, want] : c.expect) {
            std::uint8_t p[4] = {};
            ASSERT_TRUE(painter->pixel(static_cast<int>(at.x), static_cast<int>(at.y), p));
            EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), want) << at.x << ", " << at.y;
        }
    }
}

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

// Text that a scaled parent makes far taller than the picture is not drawn (its glyphs would be
// pictures of that size): one warning however often, and text of a sane size still draws.
TEST_F(PainterTest, TextFarTallerThanThePictureIsOneWarningAndNotDrawn) {
    painter->begin({0, 0, 0, 1});
    for (float size : {5e4f, 1e9f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()})
        painter->text("hi", {960, 540}, size, {1, 1, 1, 1}, TextAlign::Center, 0);
    painter->end();
    EXPECT_EQ(e.log().count(LogLevel::Warning), 1u);
    EXPECT_TRUE(e.log().contains("pixels is not drawn"));
    for (int x = 0; x < 1920; x += 7)
        for (int y = 0; y < 1080; y += 7) {
            std::uint8_t p[4] = {};
            ASSERT_TRUE(painter->pixel(x, y, p));
            ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << ", " << y << ": nothing drawn";
        }
    painter->begin({0, 0, 0, 1});
    painter->text("HI", {960, 540}, 200, {1, 1, 1, 1}, TextAlign::Center, 0);
    painter->end();
    int lit = 0;
    for (int x = 860; x < 1060; x += 2) {
        std::uint8_t p[4] = {};
        painter->pixel(x, 540, p);
        lit += p[0] > 128;
    }
    EXPECT_GT(lit, 0) << "text of 200 pixels is drawn";
    EXPECT_EQ(e.log().count(LogLevel::Warning), 1u);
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

// A scene's pictures are decoded on several threads and made into textures on this one: each
// sprite still shows its own picture, a file two sprites share is decoded once, and a damaged
// file among them is one error line.
TEST_F(PainterTest, ASceneOfManyPicturesShowsEachOneAndOneErrorForADamagedFile) {
    ASSERT_NE(painter, nullptr);
    std::vector<Sprite> sprites;
    for (int i = 0; i < 12; ++i)
        sprites.push_back(picture("p" + std::to_string(i),
                                  {static_cast<Uint8>(20 * i), static_cast<Uint8>(240 - 20 * i),
                                   static_cast<Uint8>(i % 2 ? 255 : 0), 255}));
    auto shared = std::make_shared<SpriteAsset>(*sprites[3]);
    shared->name = "p3 again";
    const Sprite damaged = picture("damaged", {0, 0, 255, 255});
    {
        std::fstream f(damaged->path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(33);
        const char huge[4] = {0x00, 0x7f, 0x00, 0x00};
        f.write(huge, 4);
    }
    e.scenes().add("Many", [&](Engine& en) {
        camera(en);
        for (int i = 0; i < 12; ++i)
            show(en, sprites[i], {-6.0f + i, 0, 0});
        show(en, shared, {0, 3, 0});
        show(en, damaged, {0, -3, 0});
    });
    e.loadScene("Many");
    e.runFrame();

    EXPECT_EQ(painter->texturesHeld(), 12u) << "twelve files decoded, the damaged one not";
    EXPECT_EQ(e.log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(e.log().contains("sprite 'damaged'"));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pixelAt(-6.0f + i, 0),
                  (std::array<int, 4>{20 * i, 240 - 20 * i, i % 2 ? 255 : 0, 255}))
            << "picture " << i;
    EXPECT_EQ(pixelAt(0, 3), pixelAt(-3, 0)) << "the shared file";
}

// Pictures read ahead, before the painter takes them: those the scene still uses become its
// textures, one it no longer uses is dropped, and one not read ahead is read then.
TEST_F(PainterTest, PicturesReadAheadAreTakenAndWhatTheyLackIsReadThen) {
    ASSERT_NE(painter, nullptr);
    const Sprite red = picture("red", {255, 0, 0, 255}), blue = picture("blue", {0, 0, 255, 255}),
                 green = picture("green", {0, 255, 0, 255});
    auto early = SdlPainter::readAhead({red, blue});
    painter->useTextures({red, green}, early);
    EXPECT_EQ(painter->texturesHeld(), 2u) << "red and green; blue was read for nothing";
    camera(e);
    show(e, red, {-2, 0, 0});
    show(e, green, {2, 0, 0});
    e.runFrame();
    EXPECT_EQ(pixelAt(-2, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(2, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
}

// Allocations made while one of these lives are not reported as leaks (address sanitizer builds).
struct LeakChecksOff {
#if defined(__SANITIZE_ADDRESS__)
    LeakChecksOff() {
        __lsan_disable();
    }
    ~LeakChecksOff() {
        __lsan_enable();
    }
#endif
};

// A painter on an accelerated renderer (OpenGL through SDL's offscreen video driver, drawing into
// a 1920 x 1080 target texture, so that no display is needed), which draws in batches.
struct AcceleratedPainterTest : ::testing::Test {
    // The GL driver (Mesa's, compiling shaders with LLVM) keeps memory of its own that it never
    // frees and is unloaded before the leak check could name it, so leaks are not checked here
    // (the offscreen tests above check them on the software path).
    LeakChecksOff glDriver;
    Log log;
    fs::path dir = fs::temp_directory_path() / ("gl_painter_test_" + std::to_string(::getpid()));
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    std::unique_ptr<SdlPainter> painter;

    void SetUp() override {
        log.setEcho(false);
        fs::create_directories(dir);
        IMG_Init(IMG_INIT_PNG);
        if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            window = SDL_CreateWindow("painter", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info{};
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 ||
            (info.flags & SDL_RENDERER_SOFTWARE))
            GTEST_SKIP() << "no accelerated renderer here: " << SDL_GetError();
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                   1920, 1080);
        ASSERT_EQ(SDL_SetRenderTarget(renderer, target), 0) << SDL_GetError();
        painter = std::make_unique<SdlPainter>(renderer, log);
    }
    void TearDown() override {
        painter.reset();
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fs::remove_all(dir);
    }

    // A w x h picture, texel (x, y) (y = 0 at the top) of colour(x, y).
    template <class F>
    Sprite picture(const std::string& name, int w, int h, F colour) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const SDL_Color c = colour(x, y);
                SDL_Rect texel{x, y, 1, 1};
                SDL_FillRect(s, &texel, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
            }
        return savedSprite(dir, name, s);
    }
    Sprite plain(const std::string& name, SDL_Color c) {
        return picture(name, 10, 10, [c](int, int) { return c; });
    }
    // An axis-aligned quad from (x, y) (bottom left, reference pixels), w x h.
    void rect(const Sprite& s, float x, float y, float w, float h, Color c = {},
              Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1}) {
        const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        painter->quad(s, corners, uvMin, uvMax, c);
    }
    // The drawn pixel at reference (x, y), origin bottom left, as RGBA.
    std::array<int, 4> at(int x, int y) {
        std::uint8_t p[4] = {};
        SDL_Rect one{x, 1079 - y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, p, 4), 0);
        return {p[0], p[1], p[2], p[3]};
    }
};

using Rgba = std::array<int, 4>;

TEST_F(AcceleratedPainterTest, BatchesKeepTheDrawingOrderEachQuadsColourAndTheClip) {
    // The painter settled the GL driver's vertex arrays (a second time changes nothing); what
    // follows checks that SDL's drawing is as before.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    if (std::string_view(info.name) == "opengl") {
        EXPECT_TRUE(settleGlVertexArrays(renderer));
    }
    const Sprite red = plain("red", {255, 0, 0, 255}), green = plain("green", {0, 255, 0, 255});
    painter->begin({0, 0, 0, 1});
    rect(red, 100, 100, 200, 200);
    rect(green, 200, 200, 200, 200);  // another texture over the red
    rect(red, 300, 300, 200, 200);    // red again, over the green: not in the first red batch
    // One texture, one batch, a colour each; then a half-transparent one over them.
    rect(nullptr, 600, 100, 100, 100, {1, 1, 0, 1});
    rect(nullptr, 700, 100, 100, 100, {0, 1, 1, 1});
    rect(nullptr, 650, 150, 100, 100, {0, 0, 1, 0.5f});
    // The clip holds for the quads drawn while it is set, and no longer.
    painter->clip(ScreenRect{1000, 100, 1100, 200});
    rect(nullptr, 950, 150, 100, 20, {1, 0, 1, 1});
    painter->clip(std::nullopt);
    rect(nullptr, 950, 300, 100, 20, {1, 0, 1, 1});
    painter->end();

    const struct {
        int x, y;
        Rgba rgba;
        const char* what;
    } cases[] = {
        {150, 150, {255, 0, 0, 255}, "the first red"},
        {250, 250, {0, 255, 0, 255}, "green drawn over it"},
        {350, 350, {255, 0, 0, 255}, "the second red over the green"},
        {350, 250, {0, 255, 0, 255}, "green below the second red"},
        {610, 110, {255, 255, 0, 255}, "yellow"},
        {790, 110, {0, 255, 255, 255}, "cyan, in the same batch as yellow"},
        {660, 240, {0, 0, 128, 255}, "half blue over the background"},
        {740, 160, {0, 128, 255, 255}, "half blue over cyan"},
        {960, 160, {0, 0, 0, 255}, "magenta left of the clip: not drawn"},
        {1040, 160, {255, 0, 255, 255}, "magenta in the clip"},
        {960, 310, {255, 0, 255, 255}, "magenta after the clip is cleared"},
    };
    for (const auto& c : cases) {
        const Rgba p = at(c.x, c.y);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], c.rgba[i], 1) << c.what << " at " << c.x << ", " << c.y;
    }
}

TEST_F(AcceleratedPainterTest, PicturesShowTheirOwnTexelsWhateverTheirSize) {
    // Drawn 1:1, each pixel is one texel. A side of a power of two is padded in the texture,
    // which the texture coordinates must leave out; a part of a picture snaps to whole texels.
    auto texel = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(20 * x), static_cast<Uint8>(20 * y), 200, 255};
    };
    const struct { int w, h; } sizes[] = {{8, 8}, {6, 6}, {8, 6}, {12, 16}};
    painter->begin({0, 0, 0, 1});
    float x = 100;
    for (const auto& s : sizes) {
        const Sprite p =
            picture("p" + std::to_string(s.w) + "x" + std::to_string(s.h), s.w, s.h, texel);
        rect(p, x, 100, static_cast<float>(s.w), static_cast<float>(s.h));
        // Mirrored, and its right half only (as 0.5..1, which is whole texels for even widths).
        rect(p, x, 300, static_cast<float>(s.w), static_cast<float>(s.h), {}, {1, 0}, {0, 1});
        rect(p, x, 500, s.w / 2.0f, static_cast<float>(s.h), {}, {0.5f, 0}, {1, 1});
        x += 50;
    }
    painter->end();
    x = 100;
    for (const auto& s : sizes) {
        for (int ty = 0; ty < s.h; ++ty)
            for (int tx = 0; tx < s.w; ++tx) {
                const int px = static_cast<int>(x) + tx, py = 100 + s.h - 1 - ty;
                const SDL_Color want = texel(tx, ty), mirrored = texel(s.w - 1 - tx, ty);
                EXPECT_EQ(at(px, py), (Rgba{want.r, want.g, want.b, 255}))
                    << s.w << " x " << s.h << " texel " << tx << ", " << ty;
                EXPECT_EQ(at(px, py + 200), (Rgba{mirrored.r, mirrored.g, mirrored.b, 255}))
                    << s.w << " x " << s.h << " mirrored, texel " << tx << ", " << ty;
                if (tx < s.w / 2) {
                    const SDL_Color half = texel(tx + s.w / 2, ty);
                    EXPECT_EQ(at(px, py + 400), (Rgba{half.r, half.g, half.b, 255}))
                        << s.w << " x " << s.h << " right half, texel " << tx << ", " << ty;
                }
            }
        x += 50;
    }
}

TEST_F(AcceleratedPainterTest, AQuadShowsItsSpritesPictureAfterTexturesAreReleased) {
    const Sprite red = plain("red", {255, 0, 0, 255}), green = plain("green", {0, 255, 0, 255});
    auto frame = [&](const Sprite& s) {
        painter->begin({0, 0, 0, 1});
        rect(s, 100, 100, 50, 50);
        painter->end();
        return at(120, 120);
    };
    EXPECT_EQ(frame(red), (Rgba{255, 0, 0, 255}));
    painter->useTextures({green});  // red's texture is released...
    EXPECT_EQ(frame(red), (Rgba{255, 0, 0, 255})) << "...and decoded again when drawn";
    EXPECT_EQ(frame(green), (Rgba{0, 255, 0, 255}));
}

TEST_F(AcceleratedPainterTest, OpaquePicturesShowTheSamePixelsInTheFirstFramesAsLater) {
    // The first frames draw opaque pictures blended, the later ones without blending: at full
    // alpha the two must give the same pixels, over any background.
    auto texel = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(16 * x + 7), static_cast<Uint8>(255 - 16 * y),
                         static_cast<Uint8>(3 * x * y), 255};
    };
    const Sprite p = picture("opaque", 16, 16, texel);
    auto frame = [&] {
        painter->begin({0.3f, 0.6f, 0.9f, 1});
        rect(p, 100, 100, 16, 16);
        rect(p, 200, 100, 64, 40);  // stretched: filtered texels
        painter->end();
        std::vector<Rgba> pixels;
        for (int y = 100; y < 140; ++y)
            for (int x = 100; x < 264; ++x)
                pixels.push_back(at(x, y));
        return pixels;
    };
    const std::vector<Rgba> first = frame();
    EXPECT_EQ(first[0], (Rgba{7, 255 - 16 * 15, 0, 255})) << "the picture's bottom left texel";
    for (int i = 0; i < 100; ++i) {
        painter->begin({0, 0, 0, 1});
        painter->end();
    }
    EXPECT_EQ(frame(), first);
}

}  // namespace
}  // namespace engine
