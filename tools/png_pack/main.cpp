// png_pack: rewrites a rasterised sprite so that the game decodes it cheaply, at build time.
//   png_pack IN.png OUT.png
// The pixels stay exactly as they are (same size, colour type and bit depth); only the encoding
// changes: every row unfiltered and the data compressed at zlib's highest level. The sprites are
// flat-coloured vector art, for which unfiltered rows compress smaller than the rasteriser's
// adaptive filters, and undoing those filters (mostly Paeth) was the largest part of decoding a
// scene's pictures. Ancillary chunks (the rasteriser's background colour) are not copied: the
// game reads none.
#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* output = nullptr;  // removed when the rewrite fails, so the build never keeps half

struct File {
    std::FILE* f = nullptr;
    explicit File(const char* path, const char* mode) : f(std::fopen(path, mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

void fail(png_structp, png_const_charp message) {
    std::fprintf(stderr, "png_pack: %s\n", message);
    if (output) std::remove(output);
    std::exit(1);
}

void warn(png_structp, png_const_charp) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_pack IN.png OUT.png\n");
        return 2;
    }
    File in(argv[1], "rb");
    if (!in.f) {
        std::fprintf(stderr, "png_pack: cannot read %s\n", argv[1]);
        return 1;
    }
    // libpng's errors end the process: a build step has nothing to clean up but its output.
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, warn);
    png_infop readInfo = png_create_info_struct(reader);
    png_init_io(reader, in.f);
    png_read_png(reader, readInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(reader, readInfo, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (colour & PNG_COLOR_MASK_PALETTE) {
        std::fprintf(stderr, "png_pack: %s: palette pictures are not rewritten\n", argv[1]);
        return 1;
    }
    png_bytepp rows = png_get_rows(reader, readInfo);

    output = argv[2];
    File out(argv[2], "wb");
    if (!out.f) {
        std::fprintf(stderr, "png_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, warn);
    png_infop writeInfo = png_create_info_struct(writer);
    png_init_io(writer, out.f);
    png_set_IHDR(writer, writeInfo, width, height, depth, colour, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (png_color_16p transparent = nullptr;
        png_get_tRNS(reader, readInfo, nullptr, nullptr, &transparent) && transparent)
        png_set_tRNS(writer, writeInfo, nullptr, 0, transparent);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(writer, 9);
    png_set_rows(writer, writeInfo, rows);
    png_write_png(writer, writeInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&writer, &writeInfo);
    png_destroy_read_struct(&reader, &readInfo, nullptr);
    if (std::fflush(out.f) != 0) {
        std::fprintf(stderr, "png_pack: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
