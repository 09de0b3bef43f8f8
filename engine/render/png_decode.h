// Decodes the pictures the asset build writes straight into the byte layout of the renderer's
// textures (R, G, B, A), so that nothing converts them again on the way: the data inflated with
// libdeflate (several times faster than zlib) and the rows' filters undone in the same buffer.
//
// Supports: 8-bit RGBA (rows as they are) and 8-bit RGB without a transparency chunk (widened
// with a full alpha byte); every row filter; data split over any number of IDAT chunks; whether
// every pixel is opaque, found while the rows are undone; damaged or cut-short data reported as
// an error. Safe to call from several threads at once.
// Does not support (reported as Unsupported, for the image library to decode): palette and grey
// pictures, 16-bit channels, transparency chunks, interlacing. Ancillary chunks (gamma, colour
// profiles) are ignored, as the image library ignores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    bool opaque = false;  // every pixel has full alpha
    /// height rows of width * 4 bytes (R, G, B, A), without padding.
    std::unique_ptr<std::uint8_t[]> pixels;
    std::size_t pitch() const { return std::size_t(width) * 4; }
};

enum class PngDecode { Decoded, Unsupported, Failed };

/// Decodes a PNG file's bytes (which should have passed checkPng) into `out`; on Failed the
/// reason is in `error`.
PngDecode decodePng(std::span<const std::uint8_t> bytes, DecodedPng& out, std::string& error);

}  // namespace engine
