#include "engine/render/png_decode.h"

#include <libdeflate.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace engine {
namespace {

constexpr std::size_t kSignature = 8;

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes a row's filter: out[i] = raw[i] + the filter's prediction from the pixel to the left
// (out[i - bpp]) and the row above (prior, null for the first row). `out` may start before `raw`
// in the same buffer: each raw byte is read before out overwrites it.
bool unfilter(std::uint8_t filter, const std::uint8_t* raw, std::uint8_t* out,
              const std::uint8_t* prior, std::size_t n, std::size_t bpp) {
    switch (filter) {
        case 0:
            std::memmove(out, raw, n);
            return true;
        case 1:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<std::uint8_t>(raw[i] + (i >= bpp ? out[i - bpp] : 0));
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<std::uint8_t>(raw[i] + (prior ? prior[i] : 0));
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? out[i - bpp] : 0, up = prior ? prior[i] : 0;
                out[i] = static_cast<std::uint8_t>(raw[i] + (left + up) / 2);
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= bpp ? out[i - bpp] : 0, up = prior ? prior[i] : 0,
                          corner = prior && i >= bpp ? prior[i - bpp] : 0;
                out[i] = static_cast<std::uint8_t>(raw[i] + paeth(left, up, corner));
            }
            return true;
        default:
            return false;
    }
}

// Widens a row of RGB pixels to RGBA with full alpha, forwards: `out` may start before `in` in
// the same buffer, by as little as the row's width in bytes (the last row of decodePng's buffer),
// and each pixel is read before its wider copy is written.
#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time with SSSE3's byte shuffle. A load takes 16 bytes (five pixels and a
// byte) and a store writes 16: the loop leaves the last pixels to the word loop, so that no load
// reads past the row and no store reaches input not yet read.
__attribute__((target("ssse3"))) std::uint32_t widenShuffled(const std::uint8_t* in,
                                                             std::uint8_t* out,
                                                             std::uint32_t width) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    std::uint32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * std::size_t(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * std::size_t(x)),
                         _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
    }
    return x;
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void widen(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
    std::uint32_t x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (hasSsse3()) x = widenShuffled(in, out, width);
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // A pixel read as one word takes a byte of the next: all but the last pixel.
        for (; x + 1 < width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, in + 3 * std::size_t(x), 4);
            v |= 0xff000000u;
            std::memcpy(out + 4 * std::size_t(x), &v, 4);
        }
    }
    for (; x < width; ++x) {
        const std::uint8_t r = in[3 * std::size_t(x)], g = in[3 * std::size_t(x) + 1],
                           b = in[3 * std::size_t(x) + 2];
        out[4 * std::size_t(x)] = r;
        out[4 * std::size_t(x) + 1] = g;
        out[4 * std::size_t(x) + 2] = b;
        out[4 * std::size_t(x) + 3] = 0xff;
    }
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

}  // namespace

PngDecode decodePng(std::span<const std::uint8_t> bytes, DecodedPng& out, std::string& error) {
    auto fail = [&](const char* why) {
        out.pixels.reset();
        error = why;
        return PngDecode::Failed;
    };
    if (bytes.size() < kSignature + 25 || std::memcmp(&bytes[kSignature + 4], "IHDR", 4) != 0 ||
        be32(&bytes[kSignature]) != 13)
        return fail("the picture has no IHDR chunk first");
    const std::uint8_t* ihdr = &bytes[kSignature + 8];
    const std::uint32_t width = be32(ihdr), height = be32(ihdr + 4);
    const std::uint8_t depth = ihdr[8], colour = ihdr[9];
    const bool rgb = colour == 2, rgba = colour == 6;
    if (depth != 8 || (!rgb && !rgba) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
        return PngDecode::Unsupported;
    if (width == 0 || height == 0) return fail("the picture has no pixels");

    // The compressed data: the IDAT chunks' contents, in one piece (a copy only when the file
    // splits it over several chunks).
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::vector<std::uint8_t> joined;
    int idats = 0;
    for (std::size_t at = kSignature; bytes.size() - at >= 12;) {
        const std::size_t length = be32(&bytes[at]);
        if (length > bytes.size() - at - 12) return fail("a chunk runs past the end of the file");
        const std::uint8_t* type = &bytes[at + 4];
        if (std::memcmp(type, "tRNS", 4) == 0) return PngDecode::Unsupported;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (++idats == 2) joined.assign(data, data + dataSize);
            if (idats >= 2) joined.insert(joined.end(), type + 4, type + 4 + length);
            data = type + 4;
            dataSize = length;
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    if (idats == 0) return fail("the picture has no IDAT chunk");
    if (idats >= 2) {
        data = joined.data();
        dataSize = joined.size();
    }

    const std::size_t bpp = rgb ? 3 : 4, rawRow = std::size_t(width) * bpp + 1;
    out.width = width;
    out.height = height;
    const std::size_t pitch = out.pitch();
    // The buffer, (pitch + 1) * height bytes, must fit a size_t (a 32-bit one too).
    if (static_cast<std::size_t>(width) > (SIZE_MAX - 1) / 4 || height > SIZE_MAX / (pitch + 1))
        return fail("the picture is too large to decode");
    // One buffer holds both the inflated rows (a filter byte and bpp bytes a pixel) and, over
    // them as the rows are undone in order, the RGBA rows: RGBA rows start at the buffer's
    // start, before their inflated rows (a byte per row more); RGB rows are inflated into its
    // end, behind the wider RGBA rows that replace them.
    const std::size_t size = pitch * height + (rgba ? height : 0);
    out.pixels.reset(new (std::nothrow) std::uint8_t[size]);
    if (!out.pixels) return fail("the picture is too large to decode");
    std::uint8_t* const buffer = out.pixels.get();
    std::uint8_t* const raw = buffer + (size - rawRow * height);

    Decompressor inflater;
    if (!inflater.d) return fail("out of memory");
    switch (libdeflate_zlib_decompress(inflater.d, data, dataSize, raw, rawRow * height, nullptr)) {
        case LIBDEFLATE_SUCCESS:
            break;
        case LIBDEFLATE_SHORT_OUTPUT:
            return fail("the picture data ends early");
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return fail("the picture data is longer than the picture");
        default:
            return fail("the picture data is damaged");
    }

    // An RGB row is undone in place, kept as the next row's prior, then widened.
    std::vector<std::uint8_t> prior(rgb ? rawRow - 1 : 0);
    bool opaque = true;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* const in = raw + rawRow * y;
        std::uint8_t* const row = buffer + pitch * y;
        const std::uint8_t filter = in[0];
        if (rgba) {
            if (!unfilter(filter, in + 1, row, y ? row - pitch : nullptr, pitch, 4))
                return fail("a row has an unknown filter");
            for (std::size_t x = 3; opaque && x < pitch; x += 4)
                opaque = row[x] == 0xff;
        } else {
            if (!unfilter(filter, in + 1, in + 1, y ? prior.data() : nullptr, rawRow - 1, 3))
                return fail("a row has an unknown filter");
            std::memcpy(prior.data(), in + 1, rawRow - 1);
            widen(in + 1, row, width);
        }
    }
    out.opaque = opaque;
    return PngDecode::Decoded;
}

}  // namespace engine
