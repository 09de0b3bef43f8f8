/*
 * Walks a PNG's chunks from the signature to IEND without decompressing anything, and stops at the
 * first fault with a message naming it. Each chunk's bounds are checked before its CRC, and its
 * CRC before its contents are used, so the order of the tests matters. Size and opacity gather in
 * a local record that reaches the caller only on success.
 */
#include "engine/render/png_check.h"

#include <array>

namespace engine {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The PNG format's limit on a chunk length; it also keeps the sums below from overflowing.
constexpr std::uint32_t kMaxChunk = 0x7fffffffu;

// Holds the CRC of each byte value, worked out bit by bit, lowest bit first; built on the first
// call and then reused.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc(const std::uint8_t* data, std::size_t size) {
    const auto& table = crcTable();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::uint32_t be32(const std::uint8_t* p) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 as a signed int would
    // reach the sign bit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

bool isLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool checkPng(std::span<const std::uint8_t> bytes, std::string& error, PngInfo* info) {
    if (bytes.size() < sizeof kSignature ||
        !std::equal(kSignature, kSignature + sizeof kSignature, bytes.begin())) {
        error = "not a PNG file (no PNG signature)";
        return false;
    }
    PngInfo found;
    bool transparency = false, sawData = false;
    std::size_t at = sizeof kSignature;
    for (int index = 1;; ++index) {
        const std::string which = "chunk " + std::to_string(index);
        // A chunk takes at least 12 bytes: length, type and CRC, four each. `at` never passes the
        // end, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) {
            error = at == bytes.size() ? "the file ends without an IEND chunk"
                                       : which + " is cut short by the end of the file";
            return false;
        }
        const std::uint32_t length = be32(&bytes[at]);
        const std::uint8_t* type = &bytes[at + 4];
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3])) {
            error = which + " has no valid chunk type";
            return false;
        }
        // Compared by subtraction, so a huge length cannot overflow a sum. In a 100-byte file with
        // `at` at 33, the data may be at most 55 bytes.
        if (length > kMaxChunk || length > bytes.size() - at - 12) {
            error = which + " (" + name + ") runs past the end of the file";
            return false;
        }
        const std::uint8_t* data = type + 4;
        // The CRC covers the type and the data but not the length field, and is stored right after
        // the data.
        if (crc(type, length + 4) != be32(data + length)) {
            error = which + " (" + name + ") has a wrong CRC";
            return false;
        }
        if (index == 1) {
            if (name != "IHDR" || length != 13) {
                error = "the first chunk is not a 13-byte IHDR";
                return false;
            }
            found.width = be32(data);
            found.height = be32(data + 4);
            // IHDR holds width in bytes 0 to 3, height in 4 to 7, bit depth in 8 and colour type
            // in 9; the length test above makes these reads valid.
            const std::uint8_t colourType = data[9];
            if (found.width == 0 || found.height == 0 || found.width > kMaxChunk ||
                found.height > kMaxChunk) {
                error = "IHDR gives an impossible size";
                return false;
            }
            if (colourType != 0 && colourType != 2 && colourType != 3 && colourType != 4 &&
                colourType != 6) {
                error = "IHDR gives an unknown colour type";
                return false;
            }
            // Grey (0) and RGB (2) have no alpha channel, but a later tRNS chunk can still
            // withdraw this.
            found.opaque = colourType == 0 || colourType == 2;
        } else if (name == "IHDR") {
            error = which + " is a second IHDR";
            return false;
        }
        if (name == "tRNS") transparency = true;
        if (name == "IDAT") sawData = true;
        at += 12 + std::size_t(length);
        if (name == "IEND") break;
    }
    if (!sawData) {
        error = "the picture has no IDAT chunk";
        return false;
    }
    found.opaque = found.opaque && !transparency;
    if (info) *info = found;
    return true;
}

}  // namespace engine
