// Every sprite picture the build writes: a kind the game's own decoder takes (not one left to the
// slower image library), decoded to exactly the image library's pixels.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/png_check.h"
#include "engine/render/png_decode.h"

namespace {

namespace fs = std::filesystem;

TEST(SpriteFiles, TheDecoderTakesEveryBuiltSpriteWithTheImageLibrarysPixels) {
    IMG_Init(IMG_INIT_PNG);
    int checked = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(TRUCKYARD_ASSET_DIR) / "sprites")) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().string();
        std::ifstream in(entry.path(), std::ios::binary);
        // The inner parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        std::string error;
        ASSERT_TRUE(engine::checkPng(file, error)) << name << ": " << error;
        engine::DecodedPng png;
        ASSERT_EQ(engine::decodePng(file, png, error), engine::PngDecode::Decoded) << name;

        SDL_Surface* s = IMG_Load(name.c_str());
        ASSERT_NE(s, nullptr) << name;
        // Whatever format the image library chose, the pixels become bytes in the order R, G, B,
        // A, the layout that the memcmp below compares.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        ASSERT_EQ(rgba->w, static_cast<int>(png.width)) << name;
        ASSERT_EQ(rgba->h, static_cast<int>(png.height)) << name;
        bool same = true, opaque = true;
        for (int y = 0; y < rgba->h; ++y) {
            // The surface steps by its own pitch, which may include padding, so the rows are
            // compared one at a time and only over png.pitch() bytes.
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
            same = same && std::memcmp(row, png.pixels.get() + y * png.pitch(), png.pitch()) == 0;
            // Byte 4 * x + 3 is a pixel's alpha. One value below 255 makes the whole picture not
            // opaque, and the decoder's flag must agree.
            for (int x = 0; x < rgba->w; ++x)
                opaque = opaque && row[4 * x + 3] == 255;
        }
        EXPECT_TRUE(same) << name;
        EXPECT_EQ(png.opaque, opaque) << name;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
        ++checked;
    }
    // A walk that finds no PNG would pass without checking anything. This needs at least 101
    // pictures.
    EXPECT_GT(checked, 100) << "the built sprites were not found";
}

}  // namespace
