/*
 * Checks checkPng on pictures made in memory: sound ones must pass with the right size and
 * opacity, and damaged ones must be refused with a message that names the fault. Each damaged case
 * starts from a sound file, finds the bytes to spoil by walking its chunks, and changes only
 * those.
 */
#include "engine/render/png_check.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A small picture written by the image library, with or without an alpha channel.
Bytes writtenPng(bool alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, 16, 8, alpha ? 32 : 24, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 128));
    // A memory stream cannot grow, so the buffer starts at 64 KiB, far more than 16 x 8 pixels
    // need, and is cut to the written length afterwards.
    Bytes buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The last argument, 0, keeps the stream open, since its position is read next as the file's
    // size.
    EXPECT_EQ(IMG_SavePNG_RW(s, rw, 0), 0) << IMG_GetError();
    buffer.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return buffer;
}

// Offsets of each chunk's length field.
std::vector<std::size_t> chunkStarts(const Bytes& png) {
    std::vector<std::size_t> out;
    // Chunks follow the 8-byte signature. Each has 12 bytes around its data: length, type and CRC,
    // 4 each. IHDR with 13 data bytes starts at 8, so the next chunk starts at 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        out.push_back(at);
        const std::uint32_t len =
            (std::uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        at += 12 + len;
    }
    return out;
}

std::size_t chunkOf(const Bytes& png, const char* type) {
    for (std::size_t at : chunkStarts(png))
        if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    ADD_FAILURE() << "no " << type << " chunk";
    // The test has failed by now; the first chunk's offset just lets the caller go on.
    return 8;
}

// Writes the length big-endian and leaves the CRC alone, which covers only type and data.
void setLength(Bytes& png, std::size_t chunk, std::uint32_t length) {
    png[chunk] = static_cast<std::uint8_t>(length >> 24);
    png[chunk + 1] = static_cast<std::uint8_t>(length >> 16);
    png[chunk + 2] = static_cast<std::uint8_t>(length >> 8);
    png[chunk + 3] = static_cast<std::uint8_t>(length);
}

TEST(PngCheckTest, SoundPicturesPassWithTheirSizeAndWhetherTheyCanBeTransparent) {
    for (bool alpha : {true, false}) {
        const Bytes png = writtenPng(alpha);
        std::string error;
        PngInfo info;
        ASSERT_TRUE(checkPng(png, error, &info)) << error;
        EXPECT_EQ(info.width, 16u);
        EXPECT_EQ(info.height, 8u);
        EXPECT_EQ(info.opaque, !alpha);
    }
}

TEST(PngCheckTest, DamagedPicturesAreRefusedWithTheFault) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;
    };
    // Data starts 8 bytes into a chunk, so offset 9 is its second data byte. Cutting 12 bytes
    // removes exactly the empty IEND. Zeroing a type byte also spoils the CRC, so the expected
    // message requires the type to be judged first.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "not a PNG"},
        {"another format", [](Bytes& b) { std::memcpy(b.data(), "GIF89a", 6); }, "not a PNG"},
        {"a chunk length running past the end",
         [](Bytes& b) { setLength(b, chunkOf(b, "IDAT"), 0x00fffff0); }, "runs past the end"},
        {"a chunk length beyond the format's limit",
         [](Bytes& b) { setLength(b, chunkOf(b, "IDAT"), 0xffffffff); }, "runs past the end"},
        {"a changed pixel byte", [](Bytes& b) { b[chunkOf(b, "IDAT") + 9] ^= 0x40; }, "wrong CRC"},
        {"a changed header", [](Bytes& b) { b[chunkOf(b, "IHDR") + 9] ^= 0x01; }, "wrong CRC"},
        {"cut in the middle", [](Bytes& b) { b.resize(b.size() / 2); }, "cut short"},
        {"no IEND", [](Bytes& b) { b.resize(b.size() - 12); }, "without an IEND"},
        {"only the signature", [](Bytes& b) { b.resize(8); }, "without an IEND"},
        {"a chunk type that is not letters", [](Bytes& b) { b[chunkOf(b, "IDAT") + 4] = 0; },
         "no valid chunk type"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so damage never adds up.
        Bytes png = writtenPng(true);
        c.damage(png);
        std::string error;
        EXPECT_FALSE(checkPng(png, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace engine
