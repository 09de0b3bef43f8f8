/*
 * Draws a small scene through the engine into an offscreen painter and checks single pixels of the
 * result, then checks two geometry helpers with plain numbers and no engine. For the screenshot,
 * the fixture supplies the engine, the painter and a folder; the scene's objects are built first,
 * one frame runs, the render module draws it into the painter, and only then are pixels read back.
 * The clip and repeat tests compare areas, corners and texture coordinates worked out by hand.
 */
#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/clip_regions.h"
#include "engine/render/sdl/sdl_painter.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A 100 x 100 picture: red on its left half, blue on its right half.
Sprite halvesSprite(const fs::path& file) {
    // The returned sprite holds just a name and a path, not this surface, so the file has to stay
    // in place until the painter has read it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 50, 100}, right{50, 0, 50, 100};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->name = "halves";
    sprite->path = file.string();
    return sprite;
}

struct ScreenshotTest : ::testing::Test {
    Engine e;
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
    // Declared after the engine, so it is destroyed first, while the engine whose log it was given
    // still exists.
    std::unique_ptr<SdlPainter> painter;

    ScreenshotTest() {
        e.log().setEcho(false);
        fs::create_directories(dir);
        IMG_Init(IMG_INIT_PNG);
        painter = SdlPainter::offscreen(e.log());
    }
    ~ScreenshotTest() override { fs::remove_all(dir); }

    SpriteRenderer& sprite(const std::string& name, Vec3 at, Sprite s, int order = 0) {
        auto& o = e.createObject(name);
        o.transform().setPosition(at);
        auto& r = o.add<SpriteRenderer>();
        r.sprite = std::move(s);
        r.sortingOrder = order;
        return r;
    }
    // The pixel at a world point (the camera sits at the origin, 100 px a unit).
    std::array<int, 4> at(float x, float y) {
        std::uint8_t p[4] = {};
        // (960, 540) is the middle of the 1920 x 1080 picture and y grows upwards, so at(-5.75f,
        // 3) reads pixel (385, 840).
        EXPECT_TRUE(
            painter->pixel(static_cast<int>(960 + x * 100), static_cast<int>(540 + y * 100), p));
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(ScreenshotTest, SortingAlphaMirroringAndMasksShowInThePixels) {
    // The fixture's constructor cannot end the test, so a painter that could not be made is caught
    // here, before it is dereferenced.
    ASSERT_NE(painter, nullptr);
    auto& cam = e.createObject("Main Camera").add<Camera>();
    cam.object().transform().setPosition({0, 0, -10});
    cam.background = {0, 0, 0, 1};
    const Sprite white = makeSprite("white", 100, 100);
    const Sprite halves = halvesSprite(dir / "halves.png");

    // Sorting order beats hierarchy: green (2) covers red (1) though red comes later.
    sprite("Green", {-6, 3, 0}, white, 2).color = {0, 1, 0, 1};
    // Green spans x -6.5 to -5.5 and red -6 to -5, so -5.75 lies in both and -5.1 in red alone.
    sprite("Red", {-5.5f, 3, 0}, white, 1).color = {1, 0, 0, 1};
    // Half transparent white over black.
    sprite("Ghost", {-2, 3, 0}, white).color = {1, 1, 1, 0.5f};
    // Drawn as it is, and mirrored by a negative scale.
    sprite("Plain", {2, 3, 0}, halves);
    // The flip is about the object's own centre: the square still spans x 4.5 to 5.5, with its
    // colours swapped.
    sprite("Mirrored", {5, 3, 0}, halves).object().transform().setLocalScale({-1, 1, 1});
    // Hidden where a mask covers it: the mask sits over its right half.
    auto& masked = sprite("Masked", {0, -2, 0}, white);
    masked.color = {1, 1, 0, 1};
    masked.maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    auto& mask = e.createObject("Mask");
    // The mask spans x 0 to 1 and the yellow square -0.5 to 0.5, so x 0.25 is covered and x -0.25
    // is not.
    mask.transform().setPosition({0.5f, -2, 0});
    mask.transform().setLocalScale({1, 1, 1});
    mask.add<SpriteMask>().sprite = makeSprite("maskshape", 100, 100);

    auto& render = e.addModule<RenderSystem>();
    e.runFrame();
    render.drawFrame(*painter);
    std::string error;
    ASSERT_TRUE(painter->savePng(dir / "shot.png", error)) << error;

    EXPECT_EQ(at(-5.75f, 3), (std::array<int, 4>{0, 255, 0, 255}))
        << "the higher sorting order on top";
    EXPECT_EQ(at(-5.1f, 3), (std::array<int, 4>{255, 0, 0, 255}))
        << "red where green does not reach";
    auto ghost = at(-2, 3);
    // Half of 255 is 127.5; the tolerance leaves room for rounding in the blend.
    EXPECT_NEAR(ghost[0], 128, 3) << "half transparent";
    EXPECT_EQ(at(1.75f, 3)[0], 255) << "left half red";
    EXPECT_EQ(at(2.25f, 3)[2], 255) << "right half blue";
    EXPECT_EQ(at(4.75f, 3)[2], 255) << "mirrored: left half blue";
    EXPECT_EQ(at(5.25f, 3)[0], 255) << "mirrored: right half red";
    EXPECT_EQ(at(-0.25f, -2), (std::array<int, 4>{255, 255, 0, 255}))
        << "outside the mask it shows";
    EXPECT_EQ(at(0.25f, -2), (std::array<int, 4>{0, 0, 0, 255})) << "inside the mask it is gone";
}

TEST(ClipRegionsTest, InsideAndOutsideCoverTheAreaExactlyOnce) {
    const ScreenRect area{0, 0, 100, 100};
    // The first mask runs past the area to x 150 and must be cut at 100; the two small squares
    // overlap each other, and the last one also reaches into the first mask.
    const std::vector<ScreenRect> masks{{50, 0, 150, 100}, {20, 20, 40, 40}, {30, 30, 60, 60}};
    auto areaOf = [](const std::vector<ScreenRect>& rs) {
        float a = 0;
        for (const auto& r : rs)
            a += (r.x1 - r.x0) * (r.y1 - r.y0);
        return a;
    };
    auto inside = insideMasks(area, masks);
    auto outside = outsideMasks(area, masks);
    // Covered: the right half, plus the two small squares' union outside it.
    const float covered = 50 * 100 + 20 * 20 + (30 * 30 - 10 * 10) - 10 * 30;
    // 5000 + 400 + 800 - 300 = 5900 covered, 4100 left. Areas are summed piece by piece, so
    // overlapping pieces would count twice and show up as a larger total.
    EXPECT_FLOAT_EQ(areaOf(inside), covered);
    EXPECT_FLOAT_EQ(areaOf(outside), 100 * 100 - covered);
    EXPECT_TRUE(insideMasks(area, {}).empty());
    EXPECT_EQ(outsideMasks(area, {}), (std::vector<ScreenRect>{area}));
}

TEST(RepeatingQuadTest, ATextureOffsetSplitsTheQuadAtTheWrap) {
    const Vec2 corners[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    // u passes 1 inside the quad, while v ends exactly at 1, which must not start a second row:
    // hence two pieces, not four.
    const Vec2 uv[4] = {{0.25f, 0}, {1.25f, 0}, {1.25f, 1}, {0.25f, 1}};
    std::vector<RepeatPiece> pieces;
    repeatingQuad(pieces, corners, uv);
    ASSERT_EQ(pieces.size(), 2u);
    // u goes from 0.25 to 1.25 over 100 pixels, so it reaches 1 after 0.75 of the width, at x 75.
    EXPECT_FLOAT_EQ(pieces[0].corners[1].x, 75);
    EXPECT_FLOAT_EQ(pieces[0].uvMin.x, 0.25f);
    EXPECT_FLOAT_EQ(pieces[0].uvMax.x, 1);
    EXPECT_FLOAT_EQ(pieces[1].uvMin.x, 0);
    EXPECT_FLOAT_EQ(pieces[1].uvMax.x, 0.25f);
}

}  // namespace
}  // namespace engine
