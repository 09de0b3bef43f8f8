#include "engine/render/png_decode.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace engine {
namespace {

// libpng reports errors by a long jump back to the setjmp of the function that called it; the
// functions that call libpng below hold nothing that needs destroying, so the jump skips nothing.
struct Source {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, at = 0;
    char error[200] = "";
};

void readBytes(png_structp png, png_bytep out, std::size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (n > source->size - source->at) png_error(png, "the picture data ends early");
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
}

void onError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool readHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// Widens one row of RGB pixels to RGBA with full alpha. `in` has a byte to spare
// after the row, so each pixel is read as one 32-bit word.
void widen(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, in + 3 * std::size_t(x), 4);
            v |= 0xff000000u;
            std::memcpy(out + 4 * std::size_t(x), &v, 4);
        }
    } else {
        for (std::uint32_t x = 0; x < width; ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
            out[4 * x + 3] = 0xff;
        }
    }
}

// Reads the rows into out.pixels; an RGB picture's rows pass through `scratch` (a row of three
// bytes a pixel and one more), which costs a fraction of libpng's own filler transform.
bool readRows(png_structp png, png_infop info, std::uint8_t* scratch, DecodedPng& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_update_info(png, info);
    std::uint8_t* row = out.pixels.get();
    const std::size_t pitch = out.pitch();
    bool opaque = true;
    for (std::uint32_t y = 0; y < out.height; ++y, row += pitch) {
        if (scratch) {
            png_read_row(png, scratch, nullptr);
            widen(scratch, row, out.width);
            continue;
        }
        png_read_row(png, row, nullptr);
        // The alpha check reads the row while it is still in the cache.
        for (std::size_t x = 3; opaque && x < pitch; x += 4)
            opaque = row[x] == 0xff;
    }
    out.opaque = opaque;
    return true;
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

PngDecode decodePng(std::span<const std::uint8_t> bytes, DecodedPng& out, std::string& error) {
    Source source;
    source.data = bytes.data();
    source.size = bytes.size();
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    if (!reader.png || !(reader.info = png_create_info_struct(reader.png))) {
        error = "out of memory";
        return PngDecode::Failed;
    }
    png_set_read_fn(reader.png, &source, readBytes);
    // Every chunk's CRC covers its compressed bytes, so zlib's own checksum of the inflated data
    // finds nothing more; computing it was an eighth of a picture's decoding.
    png_set_option(reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    if (!readHeader(reader.png, reader.info)) {
        error = source.error;
        return PngDecode::Failed;
    }
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(reader.png, reader.info, &width, &height, &depth, &colour, &interlace, nullptr,
                 nullptr);
    const bool rgb = colour == PNG_COLOR_TYPE_RGB, rgba = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    if (depth != 8 || (!rgb && !rgba) || interlace != PNG_INTERLACE_NONE ||
        png_get_valid(reader.png, reader.info, PNG_INFO_tRNS))
        return PngDecode::Unsupported;
    out.width = width;
    out.height = height;
    if (height > SIZE_MAX / out.pitch()) {
        error = "the picture is too large to decode";
        return PngDecode::Failed;
    }
    // Not value-initialised: every byte is written by the rows.
    out.pixels.reset(new (std::nothrow) std::uint8_t[out.pitch() * height]);
    if (!out.pixels) {
        error = "the picture is too large to decode";
        return PngDecode::Failed;
    }
    std::unique_ptr<std::uint8_t[]> scratch;
    if (rgb) {
        scratch.reset(new (std::nothrow) std::uint8_t[std::size_t(width) * 3 + 1]);
        if (!scratch) {
            error = "the picture is too large to decode";
            return PngDecode::Failed;
        }
    }
    if (!readRows(reader.png, reader.info, scratch.get(), out)) {
        out.pixels.reset();
        error = source.error;
        return PngDecode::Failed;
    }
    return PngDecode::Decoded;
}

}  // namespace engine
