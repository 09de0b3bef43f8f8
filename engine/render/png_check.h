// The structure of a PNG file, checked before a picture is decoded: the signature, then chunks
// whose lengths stay inside the file and whose CRCs match, an IHDR first with a size and a
// colour type that exist, at least one IDAT, and IEND last. The image library is given only
// pictures that pass, so a damaged file cannot make it loop or read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// What a sound picture says about itself.
struct PngInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// No alpha channel and no transparency chunk: every pixel is opaque.
    bool opaque = false;
};

/// Whether `bytes` are a structurally sound PNG; false with the fault in `error` ("chunk 3
/// (IDAT) runs past the end of the file"). Fills `info` when given and sound. Pure: reads only
/// the bytes.
bool checkPng(std::span<const std::uint8_t> bytes, std::string& error, PngInfo* info = nullptr);

}  // namespace engine
