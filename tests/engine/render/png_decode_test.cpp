// The picture decoder against the image library: the same pixels for every row filter, the kinds
// it leaves to the library, and damaged data.
#include "engine/render/png_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/png_check.h"

namespace engine {
namespace {

struct Options {
    int colour = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    int filter = PNG_FILTER_NONE;
    int interlace = PNG_INTERLACE_NONE;
    bool transparentColour = false;
    bool allOpaque = false;
    int width = 37;
};

void append(png_structp png, png_bytep data, std::size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A picture (37 x 23 unless the options say another width) whose channels change from pixel to
// pixel and row to row, so that every filter has something to predict, written with the options
// and its data split over chunks.
std::vector<std::uint8_t> makePng(const Options& o) {
    const int w = o.width, h = 23;
    const int channels = o.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : o.colour == PNG_COLOR_TYPE_RGB     ? 3
                         : o.colour == PNG_COLOR_TYPE_GRAY    ? 1
                                                              : 1;
    const int bytes = o.depth / 8;
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * channels * bytes);
    // Every third row has only a few values, where the Paeth predictor's ties fall.
    const std::size_t rowBytes = std::size_t(w) * channels * bytes;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 7919 + (i / 37) * 131) %
                                              ((i / rowBytes) % 3 == 0 ? 5 : 251));
    if (o.colour == PNG_COLOR_TYPE_PALETTE)
        for (auto& p : pixels)
            p %= 4;
    if (channels == 4)
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = o.allOpaque ? 255 : pixels[i];
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, append, nullptr);
    png_set_IHDR(png, info, w, h, o.depth, o.colour, o.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (o.colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {90, 90, 90}};
        png_set_PLTE(png, info, palette, 4);
    }
    if (o.transparentColour) {
        png_color_16 key{};
        key.red = pixels[0];
        key.green = pixels[1];
        key.blue = pixels[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, o.filter);
    png_set_compression_buffer_size(png, 256);  // the data over several IDAT chunks
    png_write_info(png, info);
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y)
        rows[y] = pixels.data() + std::size_t(y) * w * channels * bytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// The image library's reading of the file, as R, G, B, A rows.
std::vector<std::uint8_t> libraryPixels(const std::vector<std::uint8_t>& file) {
    SDL_Surface* s =
        IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, "PNG");
    if (!s) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<std::uint8_t> out(std::size_t(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.data() + std::size_t(y) * rgba->w * 4,
                    static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    std::size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return out;
}

TEST(PngDecode, EveryRowFilterGivesTheImageLibrarysPixels) {
    IMG_Init(IMG_INIT_PNG);
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    struct Kind {
        int colour;
        bool allOpaque;
        bool opaque;
    } kinds[] = {{PNG_COLOR_TYPE_RGB, false, true},
                 {PNG_COLOR_TYPE_RGB_ALPHA, false, false},
                 {PNG_COLOR_TYPE_RGB_ALPHA, true, true}};
    for (const Kind& kind : kinds)
        for (int filter : filters) {
            const auto file =
                makePng({kind.colour, 8, filter, PNG_INTERLACE_NONE, false, kind.allOpaque});
            const std::string which =
                "colour type " + std::to_string(kind.colour) + ", filter " + std::to_string(filter);
            std::string error;
            ASSERT_TRUE(checkPng(file, error)) << which << ": " << error;
            DecodedPng png;
            ASSERT_EQ(decodePng(file, png, error), PngDecode::Decoded) << which << ": " << error;
            EXPECT_EQ(png.width, 37u);
            EXPECT_EQ(png.height, 23u);
            EXPECT_EQ(png.opaque, kind.opaque) << which;
            const auto expected = libraryPixels(file);
            ASSERT_EQ(expected.size(), png.pitch() * png.height) << which;
            EXPECT_EQ(std::memcmp(expected.data(), png.pixels.get(), expected.size()), 0) << which;
        }
}

// RGB rows are widened in blocks of pixels with the rest one by one, in the buffer that holds the
// inflated rows too: every width around a block's edges, the narrowest ones included.
TEST(PngDecode, RgbRowsOfAnyWidthAreWidenedToTheImageLibrarysPixels) {
    IMG_Init(IMG_INIT_PNG);
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 64, 1921})
        for (int filter : {PNG_FILTER_NONE, PNG_FILTER_PAETH}) {
            Options o;
            o.colour = PNG_COLOR_TYPE_RGB;
            o.filter = filter;
            o.width = width;
            const auto file = makePng(o);
            const std::string which =
                "width " + std::to_string(width) + ", filter " + std::to_string(filter);
            std::string error;
            DecodedPng png;
            ASSERT_EQ(decodePng(file, png, error), PngDecode::Decoded) << which << ": " << error;
            const auto expected = libraryPixels(file);
            ASSERT_EQ(expected.size(), png.pitch() * png.height) << which;
            EXPECT_EQ(std::memcmp(expected.data(), png.pixels.get(), expected.size()), 0) << which;
            EXPECT_TRUE(png.opaque) << which;
        }
}

TEST(PngDecode, OtherKindsAreLeftToTheImageLibrary) {
    const Options kinds[] = {
        {PNG_COLOR_TYPE_PALETTE, 8},
        {PNG_COLOR_TYPE_GRAY, 8},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_NONE, PNG_INTERLACE_ADAM7},
        {PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, PNG_INTERLACE_NONE, true},
    };
    for (const Options& o : kinds) {
        const auto file = makePng(o);
        DecodedPng png;
        std::string error;
        EXPECT_EQ(decodePng(file, png, error), PngDecode::Unsupported)
            << "colour type " << o.colour << ", depth " << o.depth << ", interlace " << o.interlace;
        EXPECT_FALSE(png.pixels);
    }
}

TEST(PngDecode, DamagedDataIsAnErrorNotAPicture) {
    const auto good = makePng({PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_PAETH});
    // The first IDAT's data: the file's chunks start after the signature and the 25-byte IHDR.
    std::size_t idat = 8 + 25;
    while (std::memcmp(&good[idat + 4], "IDAT", 4) != 0)
        idat += 12 + ((good[idat] << 24) | (good[idat + 1] << 16) | (good[idat + 2] << 8) |
                      good[idat + 3]);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    std::vector<Case> cases;
    auto garbled = good;
    for (std::size_t i = idat + 8 + 2; i < idat + 8 + 40; ++i)
        garbled[i] ^= 0x5a;  // past the zlib header: the compressed data itself
    cases.push_back({"garbled compressed data", garbled});
    cases.push_back({"cut short inside the data",
                     std::vector<std::uint8_t>(good.begin(), good.begin() + idat + 30)});
    cases.push_back({"only the signature and header",
                     std::vector<std::uint8_t>(good.begin(), good.begin() + 33)});
    for (const Case& c : cases) {
        DecodedPng png;
        std::string error;
        EXPECT_EQ(decodePng(c.file, png, error), PngDecode::Failed) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(png.pixels) << c.what;
    }
}

}  // namespace
}  // namespace engine
