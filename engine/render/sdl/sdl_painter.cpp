#include "engine/render/sdl/sdl_painter.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/render/png_check.h"
#include "engine/render/png_decode.h"
#include "engine/render/sdl/gl_vertex_arrays.h"

namespace engine {
namespace {

constexpr int kWidth = static_cast<int>(kReferenceWidth);
constexpr int kHeight = static_cast<int>(kReferenceHeight);

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color sdlColor(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

}  // namespace

struct SdlPainter::Font {
    TTF_Font* font = nullptr;
};

void quadTriangles(std::vector<PaintVertex>& out, const Vec2 c[4], Vec2 uvMin, Vec2 uvMax,
                   Color color) {
    const PaintVertex bl{c[0], {uvMin.x, uvMin.y}, color}, br{c[1], {uvMax.x, uvMin.y}, color},
        tr{c[2], {uvMax.x, uvMax.y}, color}, tl{c[3], {uvMin.x, uvMax.y}, color};
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

namespace {

// A quad's two triangles, from its corners bottom left, bottom right, top right and top left,
// split along the same diagonal as SDL's copy.
void twoTriangles(SDL_Vertex* v, const SDL_Vertex& bl, const SDL_Vertex& br, const SDL_Vertex& tr,
                  const SDL_Vertex& tl) {
    v[0] = bl;
    v[1] = br;
    v[2] = tr;
    v[3] = bl;
    v[4] = tr;
    v[5] = tl;
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, Log& log) : renderer_(renderer), log_(log) {
    SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    batching_ = SDL_GetRendererInfo(renderer_, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    if (batching_) settleGlVertexArrays(renderer_);
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, SDL_Surface* surface, Log& log)
    : renderer_(renderer), surface_(surface), ownsRenderer_(true), log_(log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<SdlPainter> SdlPainter::offscreen(Log& log) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log.error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        log.error(std::string("cannot make a software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlPainter>(new SdlPainter(r, surface, log));
}

SdlPainter::~SdlPainter() {
    for (auto& [_, p] : textures_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    if (placeholderPicture_.texture) SDL_DestroyTexture(placeholderPicture_.texture);
    for (auto& [_, t] : textCache_)
        SDL_DestroyTexture(std::get<0>(t));
    if (white_) SDL_DestroyTexture(white_);
    for (auto& [_, f] : fonts_) {
        if (f->font) TTF_CloseFont(f->font);
        delete f;
    }
    if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlPainter::begin(Color background) {
    batchSize_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    const SDL_Color bg = sdlColor(background);
    // A clear covers the whole output, letterbox bars included: in the background's colour when
    // the output has the reference shape (no bars), otherwise black with the reference screen
    // filled opaque over it. Never a blended fill.
    int w = kWidth, h = kHeight;
    if (!surface_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    const bool bars = static_cast<long>(w) * kHeight != static_cast<long>(h) * kWidth;
    if (bars && batching_) {
        // The fill as textured geometry like every other draw (no further shader variant).
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const float rw = kReferenceWidth, rh = kReferenceHeight;
        const SDL_Color c{bg.r, bg.g, bg.b, 255};
        // The white texture is white everywhere: every corner samples its first texel.
        twoTriangles(batchFor(picture(nullptr), SDL_BLENDMODE_NONE, 6), {{0, rh}, c, {0, 0}},
                     {{rw, rh}, c, {0, 0}}, {{rw, 0}, c, {0, 0}}, {{0, 0}, c, {0, 0}});
        flush();
    } else if (bars) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_Rect all{0, 0, kWidth, kHeight};
        SDL_RenderFillRect(renderer_, &all);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(renderer_);
    }
}

SDL_Texture* SdlPainter::whiteTexture() {
    if (!white_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        if (batching_) s = inTextureFormat(s, whitePicture_.part);
        white_ = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

const SdlPainter::Picture& SdlPainter::placeholderPicture() {
    if (!placeholderPicture_.texture) {
        // A soft grey check: plainly a missing picture to whoever makes the content, and
        // nothing alarming to a child.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Uint8 v = ((x / 4 + y / 4) % 2) ? 200 : 230;
                SDL_Rect cell{x, y, 1, 1};
                SDL_FillRect(s, &cell, SDL_MapRGBA(s->format, v, v, v, 255));
            }
        if (batching_) s = inTextureFormat(s, placeholderPicture_.part);
        placeholderPicture_.texture = SDL_CreateTextureFromSurface(renderer_, s);
        placeholderPicture_.width = placeholderPicture_.height = 8;
        SDL_FreeSurface(s);
    }
    return placeholderPicture_;
}

struct SdlPainter::PictureFile {
    std::string error;  // why the file cannot be used; empty when it can
    DecodedPng png;     // the pixels, when decodePng decoded them
    // The file, kept for the image library when decodePng leaves the picture to it (kinds the
    // asset build does not write).
    std::vector<std::uint8_t> bytes;
};

SdlPainter::PictureFile SdlPainter::readPicture(const std::string& path) {
    PictureFile file;
    try {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        file.bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        if (size < 0 || !in.seekg(0) ||
            !in.read(reinterpret_cast<char*>(file.bytes.data()), size)) {
            file.bytes = {};
            file.error = "the file cannot be read";
            return file;
        }
        if (!checkPng(file.bytes, file.error)) return file;
        if (file.bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
            file.error = "the file is too large";
            return file;
        }
        if (decodePng(file.bytes, file.png, file.error) != PngDecode::Unsupported) file.bytes = {};
    } catch (const std::bad_alloc&) {
        file = {};
        file.error = "the picture is too large to decode";
    }
    return file;
}

namespace {

// Whether every pixel of a 32-bit surface has full alpha.
bool allOpaque(SDL_Surface* s) {
    if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return true;
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    const Uint32 alphaMask = s->format->Amask;
    for (int y = 0; opaque && y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; opaque && x < s->w; ++x)
            opaque = (row[x] & alphaMask) == alphaMask;
    }
    SDL_UnlockSurface(s);
    return opaque;
}

bool powerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

SDL_Surface* SdlPainter::inTextureFormat(SDL_Surface* s, SDL_FPoint& part) {
    // Each kind of texture an accelerated renderer samples is a shader variant of its own that
    // a software GL driver compiles on first use (~100 M instructions or more, in the first
    // frame). The kinds differ by pixel format and, for the driver, by whether a side is a power
    // of two. So every texture here is RGBA32 (the format PNGs with alpha decode to; SDL would
    // convert a 24-bit picture anyway), and a side of a power of two gets one more row or column
    // repeating the last, which the picture's texture coordinates leave out (`part`): sampled
    // with clamping at the edge, the picture shows the same texels.
    part = {1, 1};
    if (!s) return nullptr;
    const int w = s->w, h = s->h, padW = powerOfTwo(w), padH = powerOfTwo(h);
    if (s->format->format == SDL_PIXELFORMAT_RGBA32 && !padW && !padH) return s;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba || (!padW && !padH)) return rgba;
    SDL_Surface* padded =
        SDL_CreateRGBSurfaceWithFormat(0, w + padW, h + padH, 32, SDL_PIXELFORMAT_RGBA32);
    if (padded && SDL_LockSurface(rgba) == 0) {
        if (SDL_LockSurface(padded) == 0) {
            for (int y = 0; y < h + padH; ++y) {
                const auto* from =
                    static_cast<const Uint32*>(rgba->pixels) +
                    static_cast<std::ptrdiff_t>(std::min(y, h - 1)) * rgba->pitch / 4;
                auto* to = static_cast<Uint32*>(padded->pixels) +
                           static_cast<std::ptrdiff_t>(y) * padded->pitch / 4;
                std::copy(from, from + w, to);
                if (padW) to[w] = from[w - 1];
            }
            SDL_UnlockSurface(padded);
            part = {static_cast<float>(w) / padded->w, static_cast<float>(h) / padded->h};
        }
        SDL_UnlockSurface(rgba);
    }
    if (part.x == 1 && part.y == 1) {  // could not pad: the picture as it is
        if (padded) SDL_FreeSurface(padded);
        return rgba;
    }
    SDL_FreeSurface(rgba);
    return padded;
}

SdlPainter::Picture SdlPainter::makePicture(const SpriteAsset& sprite, PictureFile& file) {
    Picture pic;
    auto refuse = [&](const std::string& why) {
        log_.error("cannot load the picture of sprite '" + sprite.name + "' from " + sprite.path +
                   ": " + why);
        return pic;
    };
    if (!file.error.empty()) return refuse(file.error);
    if (const DecodedPng& png = file.png; png.pixels) {
        // The texture takes the decoded rows as they are. Pictures without alpha get a full
        // alpha channel rather than a texture format without one: the GL renderer then draws
        // every picture with one shader program (a format without alpha needs a program of its
        // own, which a software GL driver compiles at the first frame that draws one), and GL
        // stores R, G, B, A bytes without reordering them (B, G, R costs five times as much to
        // upload). Drawn, the pixels are the same.
        const Uint32 format = SDL_PIXELFORMAT_RGBA32;
        const int w = static_cast<int>(png.width), h = static_cast<int>(png.height);
        if (batching_ && (powerOfTwo(w) || powerOfTwo(h))) {
            // A side of a power of two is padded for the accelerated renderer (inTextureFormat).
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
                png.pixels.get(), w, h, 32, static_cast<int>(png.pitch()), format);
            if (s && (s = inTextureFormat(s, pic.part))) {
                pic.texture = SDL_CreateTextureFromSurface(renderer_, s);
                SDL_FreeSurface(s);
            }
        } else {
            pic.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
            if (pic.texture && SDL_UpdateTexture(pic.texture, nullptr, png.pixels.get(),
                                                 static_cast<int>(png.pitch())) != 0) {
                SDL_DestroyTexture(pic.texture);
                pic.texture = nullptr;
            }
        }
        pic.width = w;
        pic.height = h;
        pic.opaque = png.opaque;
        file.png = {};
    } else {
        SDL_Surface* s = IMG_LoadTyped_RW(
            SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())), 1, "PNG");
        file.bytes = {};
        if (!s) return refuse(IMG_GetError());
        // Decoded pictures are opaque when every pixel has full alpha (the file's colour type
        // does not tell).
        pic.opaque = allOpaque(s);
        pic.width = s->w;
        pic.height = s->h;
        if (batching_ && !(s = inTextureFormat(s, pic.part))) return refuse(SDL_GetError());
        pic.texture = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
    }
    if (!pic.texture) return refuse(SDL_GetError());
    SDL_SetTextureBlendMode(pic.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(pic.texture, SDL_ScaleModeLinear);
    return pic;
}

SdlPainter::Picture SdlPainter::decode(const SpriteAsset& sprite) {
    PictureFile file = readPicture(sprite.path);
    return makePicture(sprite, file);
}

const SdlPainter::Picture& SdlPainter::picture(const Sprite& sprite) {
    if (!sprite || sprite->path.empty()) {
        whitePicture_.texture = whiteTexture();
        whitePicture_.width = whitePicture_.height = 4;
        return whitePicture_;
    }
    if (sprite->missing) {
        return placeholderPicture();
    }
    auto recent = recent_.find(sprite.get());
    if (recent != recent_.end() && !recent->second.sprite.expired()) {
        const Picture* p = recent->second.picture;
        if (p->texture) return *p;
    }
    auto it = textures_.find(sprite->path);
    if (it == textures_.end()) it = textures_.emplace(sprite->path, decode(*sprite)).first;
    if (recent_.size() > 4096) recent_.clear();
    recent_[sprite.get()] = {sprite, &it->second};
    if (it->second.texture) return it->second;
    return placeholderPicture();
}

// Picture files read and decoded on worker threads, the largest files first (the largest take
// longest, and taken last one of them would be left to a single thread). The results are taken
// one at a time, in the order they are ready, on the renderer's thread.
class SdlPainter::Reads {
public:
    explicit Reads(std::vector<std::string> paths) : paths_(std::move(paths)) {
        const std::size_t n = paths_.size();
        std::vector<std::uintmax_t> sizes(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::error_code ec;
            sizes[i] = std::filesystem::file_size(paths_[i], ec);
            if (ec) sizes[i] = 0;
        }
        order_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            order_[i] = i;
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
        files_.resize(n);
        state_.assign(n, Waiting);
#ifdef TRUCKYARD_SINGLE_THREAD
        // Built without threads: next() reads and decodes them all on the renderer's thread.
        const std::size_t threads = 0;
#else
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t threads = std::min<std::size_t>({n, cores, kDecodeThreads});
#endif
        try {
            for (std::size_t t = 0; t < threads; ++t)
                pool_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for: those started do the work, or next() if none did.
        }
    }
    ~Reads() {
        stop_ = true;
        for (std::thread& t : pool_)
            t.join();
    }
    Reads(const Reads&) = delete;
    Reads& operator=(const Reads&) = delete;

    /// Waits for a picture not taken yet and moves it into `file`; its path, or null once every
    /// picture has been taken.
    const std::string* next(PictureFile& file) {
        if (pool_.empty()) work();
        std::unique_lock<std::mutex> lock(mutex_);
        if (taken_ == paths_.size()) return nullptr;
        std::size_t i = 0;
        ready_.wait(lock, [&] {
            for (i = 0; i < state_.size(); ++i)
                if (state_[i] == Ready) return true;
            return false;
        });
        state_[i] = Taken;
        ++taken_;
        file = std::move(files_[i]);
        return &paths_[i];
    }

private:
    enum State : char { Waiting, Ready, Taken };
    void work() {
        for (std::size_t k; !stop_ && (k = next_.fetch_add(1)) < order_.size();) {
            const std::size_t i = order_[k];
            PictureFile file = readPicture(paths_[i]);
            const std::lock_guard<std::mutex> lock(mutex_);
            files_[i] = std::move(file);
            state_[i] = Ready;
            ready_.notify_one();
        }
    }

    std::vector<std::string> paths_;
    std::vector<std::size_t> order_;  // of paths_, the largest files first
    std::vector<PictureFile> files_;
    std::vector<State> state_;
    std::size_t taken_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> pool_;  // last: joined before the rest goes
};

namespace {

// The pictures of `sprites` that are to be read, once each, and not among `held`.
template <class Held>
std::vector<std::string> picturesToRead(const std::vector<Sprite>& sprites, const Held& held) {
    std::vector<std::string> paths;
    std::set<std::string_view> seen;
    for (const Sprite& s : sprites)
        if (s && !s->path.empty() && !s->missing && !held.count(s->path) &&
            seen.insert(s->path).second)
            paths.push_back(s->path);
    return paths;
}

}  // namespace

std::shared_ptr<SdlPainter::Reads> SdlPainter::readAhead(const std::vector<Sprite>& sprites) {
    return std::make_shared<Reads>(picturesToRead(sprites, std::set<std::string>{}));
}

void SdlPainter::useTextures(const std::vector<Sprite>& sprites) {
    useTextures(sprites, nullptr);
}

void SdlPainter::useTextures(const std::vector<Sprite>& sprites, std::shared_ptr<Reads> early) {
    flush();  // it may hold a texture released here
    lastPicture_ = nullptr;
    std::set<std::string_view> keep;
    for (const Sprite& s : sprites)
        if (s && !s->path.empty()) keep.insert(s->path);
    recent_.clear();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = textures_.erase(it);
    }
    // Textures are made here, on the renderer's thread, each as soon as its picture is ready,
    // and its decoded pixels freed then, so that few decoded pictures are held at once.
    auto make = [&](Reads& reads) {
        PictureFile file;
        while (const std::string* path = reads.next(file)) {
            auto sprite = std::find_if(sprites.begin(), sprites.end(),
                                       [&](const Sprite& s) { return s && s->path == *path; });
            if (sprite != sprites.end() && !textures_.count(*path))
                textures_.emplace(*path, makePicture(**sprite, file));
            file = {};
        }
    };
    if (early) make(*early);
    std::vector<std::string> rest = picturesToRead(sprites, textures_);
    if (!rest.empty()) {
        Reads reads(std::move(rest));
        make(reads);
    }
    for (const Sprite& s : sprites)
        if (s && !s->path.empty()) picture(s);
#ifdef __GLIBC__
    // The scene before is gone and this one's pictures are made: the C library is asked to give
    // back the free pages its heaps keep between blocks still in use (the engine's objects, the
    // GL driver's buffers), which it otherwise holds on to from scene to scene. Under a
    // millisecond, once per scene.
    malloc_trim(0);
#endif
}

std::size_t SdlPainter::texturesHeld() const {
    std::size_t n = 0;
    for (const auto& [_, p] : textures_)
        n += p.texture != nullptr;
    return n;
}

void SdlPainter::modulate(const Picture& pic, SDL_Color c, SDL_BlendMode blend) {
    const std::uint32_t rgba = (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) |
                               (std::uint32_t(c.b) << 8) | std::uint32_t(c.a);
    if (pic.modulation != rgba) {
        SDL_SetTextureColorMod(pic.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(pic.texture, c.a);
        pic.modulation = rgba;
    }
    if (pic.blend != static_cast<int>(blend)) {
        SDL_SetTextureBlendMode(pic.texture, blend);
        pic.blend = static_cast<int>(blend);
    }
}

inline SDL_Vertex* SdlPainter::batchFor(const Picture& pic, SDL_BlendMode blend, std::size_t n) {
    if (batchPicture_ != &pic || batchBlend_ != blend || batchSize_ + n > batch_.size())
        startBatch(pic, blend, n);
    SDL_Vertex* v = batch_.data() + batchSize_;
    batchSize_ += n;
    return v;
}

void SdlPainter::startBatch(const Picture& pic, SDL_BlendMode blend, std::size_t n) {
    if (batchPicture_ != &pic || batchBlend_ != blend) {
        flush();
        batchPicture_ = &pic;
        batchBlend_ = blend;
    }
    // The buffer only grows: a frame's quads are written into place, never value-initialised.
    if (batchSize_ + n > batch_.size()) batch_.resize(std::max(batch_.size() * 2, batchSize_ + n));
}

void SdlPainter::flush() {
    if (batchSize_ == 0) return;
    // Geometry takes its colour from the vertices and its blend mode from the texture.
    modulate(*batchPicture_, {255, 255, 255, 255}, batchBlend_);
    SDL_RenderGeometry(renderer_, batchPicture_->texture, batch_.data(),
                       static_cast<int>(batchSize_), nullptr, 0);
    batchSize_ = 0;
}

namespace {

// Halves the longest edge until no edge is longer than this many pixels.
constexpr float kLongestEdge = 200;

PaintVertex midpoint(const PaintVertex& a, const PaintVertex& b) {
    return {(a.position + b.position) * 0.5f,
            (a.uv + b.uv) * 0.5f,
            {(a.color.r + b.color.r) / 2, (a.color.g + b.color.g) / 2, (a.color.b + b.color.b) / 2,
             (a.color.a + b.color.a) / 2}};
}

void split(const PaintVertex& a, const PaintVertex& b, const PaintVertex& c,
           std::vector<PaintVertex>& out, int depth) {
    const float ab = (b.position - a.position).length(), bc = (c.position - b.position).length(),
                ca = (a.position - c.position).length();
    const float longest = std::max({ab, bc, ca});
    if (longest <= kLongestEdge || depth > 12) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    if (longest == ab) {
        PaintVertex m = midpoint(a, b);
        split(a, m, c, out, depth + 1);
        split(m, b, c, out, depth + 1);
    } else if (longest == bc) {
        PaintVertex m = midpoint(b, c);
        split(a, b, m, out, depth + 1);
        split(a, m, c, out, depth + 1);
    } else {
        PaintVertex m = midpoint(c, a);
        split(a, b, m, out, depth + 1);
        split(m, b, c, out, depth + 1);
    }
}

}  // namespace

void SdlPainter::triangles(const Sprite& sprite, const std::vector<PaintVertex>& vertices) {
    if (vertices.size() < 3) return;
    std::vector<PaintVertex>& small = split_;
    small.clear();
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3)
        split(vertices[i], vertices[i + 1], vertices[i + 2], small, 0);
    const Picture& pic = picture(sprite);
    if (batching_) {
        SDL_Vertex* v = batchFor(pic, SDL_BLENDMODE_BLEND, small.size());
        for (const auto& p : small)
            *v++ = {toSdl(p.position),
                    sdlColor(p.color),
                    {p.uv.x * pic.part.x, (1.0f - p.uv.y) * pic.part.y}};
        return;
    }
    std::vector<SDL_Vertex> v;
    v.reserve(small.size());
    for (const auto& p : small)
        v.push_back({toSdl(p.position), sdlColor(p.color), {p.uv.x, 1.0f - p.uv.y}});
    modulate(pic, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);  // the vertices carry the colour
    SDL_RenderGeometry(renderer_, pic.texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

namespace {

// The texels a copy of the part a..b (0..1, either way round) of a picture `size` texels across
// shows: whole texels, at least one, as SDL's copies take them.
void texels(float& a, float& b, int size) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    const long first = std::lround(lo * size);
    const long count = std::max(1L, std::lround((hi - lo) * size));
    const float l = static_cast<float>(first) / size, h = static_cast<float>(first + count) / size;
    const bool forward = a <= b;
    a = forward ? l : h;
    b = forward ? h : l;
}

}  // namespace

void SdlPainter::batchedQuad(const Sprite& sprite, const Vec2 c[4], Vec2 uvMin, Vec2 uvMax,
                             Color color) {
    // The software path's checks, on squared lengths.
    const Vec2 e1 = c[1] - c[0], e2 = c[3] - c[0];
    const float ww = e1.x * e1.x + e1.y * e1.y, hh = e2.x * e2.x + e2.y * e2.y;
    if (ww < 1e-4f || hh < 1e-4f || color.a <= 0) return;
    const float dot = e1.x * e2.x + e1.y * e2.y;
    if (dot * dot > 1e-6f * ww * hh) {
        std::vector<PaintVertex> v;
        quadTriangles(v, c, uvMin, uvMax, color);
        triangles(sprite, v);
        return;
    }
    // A run of quads of one sprite looks its picture up once. The weak pointer's owner tells
    // the sprite apart from a later one at the same address.
    if (!lastPicture_ || lastSprite_.owner_before(sprite) || sprite.owner_before(lastSprite_)) {
        lastPicture_ = &picture(sprite);
        lastSprite_ = sprite;
    }
    const Picture& pic = *lastPicture_;
    // SDL's texture coordinates run down the picture. Most quads show all of it, which is
    // told apart by the bits of 0, 0 and 1, 1.
    const bool whole =
        std::bit_cast<std::uint64_t>(uvMin) == 0 &&
        std::bit_cast<std::uint64_t>(uvMax) == std::bit_cast<std::uint64_t>(Vec2{1, 1});
    // The whole picture's are 0 and the part of the texture it fills (the products below give
    // exactly these, the part being positive).
    float u0 = 0, u1 = pic.part.x, vBottom = pic.part.y, vTop = 0;
    if (!whole) {
        u0 = uvMin.x;
        u1 = uvMax.x;
        vBottom = 1 - uvMin.y;
        vTop = 1 - uvMax.y;
        texels(u0, u1, pic.width);
        texels(vTop, vBottom, pic.height);
        u0 *= pic.part.x;
        u1 *= pic.part.x;
        vTop *= pic.part.y;
        vBottom *= pic.part.y;
    }
    // Runs of quads mostly share one colour. SDL's colour depends on the bits alone, so the
    // bits are compared (cheaper than four float comparisons).
    if (std::memcmp(&color, &batchColor_, sizeof(Color)) != 0) {
        batchColor_ = color;
        batchSdlColor_ = sdlColor(color);
    }
    const SDL_Color col = batchSdlColor_;
    // As in the software path: an opaque picture at full alpha, square to the screen and not
    // mirrored, is drawn without blending.
    auto square = [&] {
        const bool mirrored = (u0 > u1) || ((vTop > vBottom) != (e1.x * e2.y - e1.y * e2.x < 0));
        return e1.y * e1.y < 1e-8f * ww && e1.x > 0 && !mirrored;
    };
    const SDL_BlendMode blend =
        pic.opaque && col.a == 255 && presented_ >= kBlendedFrames && square()
            ? SDL_BLENDMODE_NONE
            : SDL_BLENDMODE_BLEND;
    twoTriangles(batchFor(pic, blend, 6), {toSdl(c[0]), col, {u0, vBottom}},
                 {toSdl(c[1]), col, {u1, vBottom}}, {toSdl(c[2]), col, {u1, vTop}},
                 {toSdl(c[3]), col, {u0, vTop}});
}

void SdlPainter::quad(const Sprite& sprite, const Vec2 c[4], Vec2 uvMin, Vec2 uvMax, Color color) {
    if (batching_)
        batchedQuad(sprite, c, uvMin, uvMax, color);
    else
        copiedQuad(sprite, c, uvMin, uvMax, color);
}

namespace {

// How far past the picture a quad may reach and still be copied whole: SDL's software copy
// makes a surface the size of the whole destination first, so a quad much larger than the
// picture (a UI element thousands of pixels across) is cut to the picture before it is drawn.
constexpr float kCopyMargin = 512;

// Text taller than this many pixels (four pictures high) is not drawn.
constexpr int kMaxTextPixels = 4320;

bool reachesFarOutside(const Vec2 c[4]) {
    for (int i = 0; i < 4; ++i)
        if (!(c[i].x >= -kCopyMargin && c[i].x <= 1920 + kCopyMargin && c[i].y >= -kCopyMargin &&
              c[i].y <= 1080 + kCopyMargin))
            return true;  // NaN included
    return false;
}

// The part of the quad inside the picture (0..1920 x 0..1080), its texture coordinates
// interpolated, as a fan of triangles; nothing when it lies wholly outside.
void clippedToPicture(std::vector<PaintVertex>& out, const Vec2 c[4], Vec2 uvMin, Vec2 uvMax,
                      Color color) {
    std::vector<PaintVertex> poly = {{c[0], {uvMin.x, uvMin.y}, color},
                                     {c[1], {uvMax.x, uvMin.y}, color},
                                     {c[2], {uvMax.x, uvMax.y}, color},
                                     {c[3], {uvMin.x, uvMax.y}, color}};
    for (const PaintVertex& v : poly)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) return;
    // One edge of the picture at a time: axis 0 is x, 1 is y; keep the side below or above.
    auto clip = [&poly, color](int axis, float edge, bool keepBelow) {
        auto coord = [axis](const PaintVertex& v) {
            return static_cast<double>(axis == 0 ? v.position.x : v.position.y);
        };
        auto inside = [&](const PaintVertex& v) {
            return keepBelow ? coord(v) <= edge : coord(v) >= edge;
        };
        std::vector<PaintVertex> kept;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const PaintVertex& a = poly[i];
            const PaintVertex& b = poly[(i + 1) % poly.size()];
            if (inside(a)) kept.push_back(a);
            if (inside(a) != inside(b)) {
                const double t = (edge - coord(a)) / (coord(b) - coord(a));
                auto lerp = [t](float x, float y) {
                    return static_cast<float>(x + (static_cast<double>(y) - x) * t);
                };
                PaintVertex m{{lerp(a.position.x, b.position.x), lerp(a.position.y, b.position.y)},
                              {lerp(a.uv.x, b.uv.x), lerp(a.uv.y, b.uv.y)},
                              color};
                (axis == 0 ? m.position.x : m.position.y) = edge;
                kept.push_back(m);
            }
        }
        poly.swap(kept);
    };
    clip(0, 0, false);
    clip(0, 1920, true);
    clip(1, 0, false);
    clip(1, 1080, true);
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(poly[0]);
        out.push_back(poly[i]);
        out.push_back(poly[i + 1]);
    }
}

}  // namespace

void SdlPainter::copiedQuad(const Sprite& sprite, const Vec2 c[4], Vec2 uvMin, Vec2 uvMax,
                            Color color) {
    const Vec2 e1 = c[1] - c[0], e2 = c[3] - c[0];
    const float w = e1.length(), h = e2.length();
    if (w < 0.01f || h < 0.01f || color.a <= 0) return;
    if (reachesFarOutside(c)) {
        std::vector<PaintVertex> v;
        clippedToPicture(v, c, uvMin, uvMax, color);
        triangles(sprite, v);
        return;
    }
    const float dot = (e1.x * e2.x + e1.y * e2.y) / (w * h);
    if (std::fabs(dot) > 1e-3f) {
        // Skewed (a rotated parent scaled unevenly): as triangles.
        std::vector<PaintVertex> v;
        quadTriangles(v, c, uvMin, uvMax, color);
        triangles(sprite, v);
        return;
    }
    const Picture& pic = picture(sprite);
    SDL_Texture* tex = pic.texture;
    const int tw = pic.width, th = pic.height;
    int flip = SDL_FLIP_NONE;
    if (uvMin.x > uvMax.x) {
        std::swap(uvMin.x, uvMax.x);
        flip ^= SDL_FLIP_HORIZONTAL;
    }
    if (uvMin.y > uvMax.y) {
        std::swap(uvMin.y, uvMax.y);
        flip ^= SDL_FLIP_VERTICAL;
    }
    // A mirrored quad (its top edge on the other side of the bottom edge) flips the picture.
    if (e1.x * e2.y - e1.y * e2.x < 0) flip ^= SDL_FLIP_VERTICAL;
    SDL_Rect src{0, 0, tw, th};  // the whole picture, as most quads show
    if (uvMin.x != 0 || uvMin.y != 0 || uvMax.x != 1 || uvMax.y != 1)
        src = {static_cast<int>(std::lround(uvMin.x * tw)),
               static_cast<int>(std::lround((1 - uvMax.y) * th)),
               std::max(1, static_cast<int>(std::lround((uvMax.x - uvMin.x) * tw))),
               std::max(1, static_cast<int>(std::lround((uvMax.y - uvMin.y) * th)))};
    const Vec2 centre = (c[0] + c[2]) * 0.5f;
    SDL_FRect dst{centre.x - w / 2, 1080.0f - centre.y - h / 2, w, h};
    // Square to the screen (most quads) the angle is a signed zero, without the arc tangent.
    const double angle =
        e1.y == 0 && e1.x > 0 ? -e1.y * kRadToDeg : -std::atan2(e1.y, e1.x) * kRadToDeg;
    const SDL_Color col = sdlColor(color);
    // An opaque picture drawn at full alpha and square to the screen covers what is under it
    // exactly, so it needs no blending (a rotated copy has transparent corners).
    const bool square = std::fabs(e1.y) < 1e-4f * w && e1.x > 0 && flip == SDL_FLIP_NONE;
    modulate(pic, col,
             pic.opaque && col.a == 255 && square ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlPainter::text(const std::string& str, Vec2 at, float sizePx, Color color, TextAlign align,
                      float wrapWidth) {
    if (str.empty() || sizePx <= 0) return;
    // Content refuses font sizes past the picture's height, but a scaled parent can still make
    // one far larger: its glyphs would be pictures of that size, so it is not drawn.
    if (!(sizePx <= kMaxTextPixels)) {
        if (!hugeTextReported_) {
            char size[32];
            std::snprintf(size, sizeof size, "%g", static_cast<double>(sizePx));
            log_.warning(std::string("text of ") + size + " pixels is not drawn (at most " +
                         std::to_string(kMaxTextPixels) + "): '" + str.substr(0, 40) + "'");
        }
        hugeTextReported_ = true;
        return;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (!fontMissingReported_)
            log_.error(std::string("text cannot be drawn: ") + TTF_GetError());
        fontMissingReported_ = true;
        return;
    }
    const int size = std::max(1, static_cast<int>(std::lround(sizePx)));
    Font*& font = fonts_[size];
    if (!font) {
        font = new Font;
        for (const char* file : kFontFiles)
            if ((font->font = TTF_OpenFont(file, size))) break;
        if (!font->font && !fontMissingReported_) {
            log_.error(
                "text cannot be drawn: the DejaVu font is missing (Debian package "
                "fonts-dejavu-core)");
            fontMissingReported_ = true;
        }
    }
    if (!font->font) return;
    SDL_Color c = sdlColor(color);
    const int wrap = wrapWidth > 0 ? static_cast<int>(wrapWidth) : 0;
    TextKey key{str, size, (std::uint32_t(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a, wrap,
                static_cast<int>(align)};
    auto it = textCache_.find(key);
    if (it == textCache_.end()) {
        if (textCache_.size() > 256) {
            for (auto& [_, t] : textCache_)
                SDL_DestroyTexture(std::get<0>(t));
            textCache_.clear();
        }
        TTF_SetFontWrappedAlign(font->font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                            : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                         : TTF_WRAPPED_ALIGN_RIGHT);
        // Wrapped rendering also breaks the text at its line ends.
        SDL_Surface* s =
            TTF_RenderUTF8_Blended_Wrapped(font->font, str.c_str(), c, static_cast<Uint32>(wrap));
        if (!s) return;
        const int tw = s->w, th = s->h;
        SDL_FPoint part{1, 1};
        if (batching_ && !(s = inTextureFormat(s, part))) return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
        it = textCache_.emplace(key, std::make_tuple(t, tw, th, part)).first;
        SDL_FreeSurface(s);
    }
    auto [tex, w, h, part] = it->second;
    float x = align == TextAlign::Left     ? at.x
              : align == TextAlign::Center ? at.x - w / 2.0f
                                           : at.x - w;
    SDL_FRect dst{x, 1080.0f - at.y - h / 2.0f, static_cast<float>(w), static_cast<float>(h)};
    if (batching_) {
        // As geometry, the vertex layout of every other draw.
        flush();
        const SDL_Color white{255, 255, 255, 255};
        const float x1 = dst.x + dst.w, y1 = dst.y + dst.h;
        SDL_Vertex v[6];
        twoTriangles(v, {{dst.x, y1}, white, {0, part.y}}, {{x1, y1}, white, {part.x, part.y}},
                     {{x1, dst.y}, white, {part.x, 0}}, {{dst.x, dst.y}, white, {0, 0}});
        SDL_RenderGeometry(renderer_, tex, v, 6, nullptr, 0);
        return;
    }
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
}

void SdlPainter::clip(std::optional<ScreenRect> rect) {
    if (!rect) {
        if (!clip_) return;
        flush();
        SDL_RenderSetClipRect(renderer_, nullptr);
        clip_.reset();
        return;
    }
    const int x0 = static_cast<int>(std::floor(rect->x0)),
              x1 = static_cast<int>(std::ceil(rect->x1));
    const int y0 = static_cast<int>(std::floor(1080.0f - rect->y1)),
              y1 = static_cast<int>(std::ceil(1080.0f - rect->y0));
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // nothing visible
    if (clip_ && clip_->x == r.x && clip_->y == r.y && clip_->w == r.w && clip_->h == r.h) return;
    flush();
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = r;
}

void SdlPainter::end() {
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_.reset();
    SDL_RenderPresent(renderer_);
    if (presented_ < kBlendedFrames) ++presented_;
}

bool SdlPainter::savePng(const std::filesystem::path& file, std::string& error) const {
    if (!surface_) {
        error = "only offscreen frames can be saved";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

bool SdlPainter::pixel(int x, int y, std::uint8_t rgba[4]) const {
    if (!surface_ || x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + (kHeight - 1 - y) * surface_->pitch;
    const std::uint8_t* p = row + x * 4;
    std::copy(p, p + 4, rgba);
    return true;
}

}  // namespace engine
