// Draws with SDL2's renderer: into a window (hardware accelerated where the machine has it) or
// into an offscreen software surface for screenshots without a display.
//
// Supports: textured rectangles at any angle, mirrored or not, textured and plain triangles with
// colour and alpha (SDL_RenderGeometry; large ones are split, since SDL's software rasteriser
// overflows on large textured triangles), rectangular clipping, text in DejaVu Sans (SDL2_ttf,
// cached by text, size and colour), pictures decoded when a scene loads (useTextures, on up
// to two threads) and released when no loaded scene uses them, opaque pictures drawn without
// blending, damaged PNG files refused before decoding (png_check.h) and drawn as a placeholder,
// letterboxing of the 1920 x 1080 reference
// screen into any window size, PNG screenshots of the reference screen. Does not support: texture
// repetition (callers split quads at the wrap), rotated clip rectangles, shaders or custom blend
// modes; a skewed quad is drawn as triangles.
//
// Two ways of drawing, chosen once by the renderer. SDL's software renderer (offscreen painters,
// and a window without acceleration) draws each rectangle with SDL_RenderCopyExF: its geometry
// rasteriser samples differently from its blitter, so its pictures stay the blitter's. An
// accelerated renderer (OpenGL, OpenGL ES) gets every draw as SDL_RenderGeometry triangles with
// the colour in the vertices, and runs of quads with one texture, blend mode and clip go out as a
// single call (the batch is flushed on a change of texture, blend or clip, before text and at the
// end, so the drawing order is kept). One vertex layout and one kind of texture (inTextureFormat)
// also keep down the shader variants a software GL driver compiles in the first frame.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/painter.h"

namespace engine {

class Log;

class SdlPainter : public Painter {
public:
    /// Draws into an existing renderer (a window's); the painter does not own it.
    SdlPainter(SDL_Renderer* renderer, Log& log);
    /// An offscreen painter of the reference size on a software surface.
    static std::unique_ptr<SdlPainter> offscreen(Log& log);
    ~SdlPainter() override;

    void begin(Color background) override;
    void triangles(const Sprite& sprite, const std::vector<PaintVertex>& vertices) override;
    void quad(const Sprite& sprite, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax,
              Color color) override;
    void text(const std::string& text, Vec2 at, float sizePx, Color color, TextAlign align,
              float wrapWidth) override;
    void clip(std::optional<ScreenRect> rect) override;
    void end() override;
    void useTextures(const std::vector<Sprite>& sprites) override;

    /// Picture files being read and decoded on worker threads.
    class Reads;
    /// Starts reading and decoding the pictures of `sprites` beside the caller, before there is
    /// a painter to take them (while the renderer is being made); useTextures takes them.
    static std::shared_ptr<Reads> readAhead(const std::vector<Sprite>& sprites);
    /// useTextures, taking the pictures of `early` (from readAhead) as they are ready; what it
    /// lacks is read and decoded here.
    void useTextures(const std::vector<Sprite>& sprites, std::shared_ptr<Reads> early);

    /// Pictures decoded now (for checks and benchmarks).
    std::size_t texturesHeld() const;

    /// Writes what was drawn last (offscreen painters only); false with the reason in `error`.
    bool savePng(const std::filesystem::path& file, std::string& error) const;
    /// The offscreen surface's pixel at reference coordinates (origin bottom left), as RGBA.
    bool pixel(int x, int y, std::uint8_t rgba[4]) const;

private:
    SdlPainter(SDL_Renderer* renderer, SDL_Surface* surface, Log& log);
    struct Picture {
        SDL_Texture* texture = nullptr;  // null: the file could not be decoded
        int width = 1, height = 1;
        bool opaque = false;    // every pixel has full alpha
        SDL_FPoint part{1, 1};  // of the texture's width and height that is the picture
        // What was last set on the texture, so that a run of draws with one colour sets it once.
        mutable std::uint32_t modulation = 0xffffffffu;  // r, g, b, a
        mutable int blend = -1;
    };
    void modulate(const Picture& picture, SDL_Color colour, SDL_BlendMode blend);
    /// Accelerated renderers: room for `n` more vertices drawn with this picture and blend
    /// mode, the batch flushed first when it holds others.
    SDL_Vertex* batchFor(const Picture& picture, SDL_BlendMode blend, std::size_t n);
    void startBatch(const Picture& picture, SDL_BlendMode blend, std::size_t n);
    void batchedQuad(const Sprite& sprite, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax,
                     Color color);
    /// Software renderers: a quad as SDL_RenderCopyExF.
    void copiedQuad(const Sprite& sprite, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax,
                    Color color);
    /// Draws the batch (accelerated renderers), leaving it empty.
    void flush();
    const Picture& picture(const Sprite& sprite);
    struct PictureFile;
    /// A picture's file read and decoded; touches nothing of the painter's, so any thread may.
    static PictureFile readPicture(const std::string& path);
    /// The texture of a picture read by readPicture (on the renderer's thread).
    Picture makePicture(const SpriteAsset& sprite, PictureFile& file);
    Picture decode(const SpriteAsset& sprite);
    // Two: the largest picture (a full-screen background) takes about as long as the rest of a
    // scene's together, so more threads reached the first frame no earlier.
    static constexpr std::size_t kDecodeThreads = 2;
    /// The surface in the one format of an accelerated renderer's textures (frees `s`).
    static SDL_Surface* inTextureFormat(SDL_Surface* s, SDL_FPoint& part);
    SDL_Texture* whiteTexture();
    const Picture& placeholderPicture();
    SDL_FPoint toSdl(Vec2 p) const { return {p.x, 1080.0f - p.y}; }

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;  // owned by offscreen painters
    bool ownsRenderer_ = false;
    bool batching_ = false;          // an accelerated renderer: everything as batched geometry
    std::vector<SDL_Vertex> batch_;  // the first batchSize_ are to draw
    std::size_t batchSize_ = 0;
    Color batchColor_;  // the last quad's colour, and as SDL's
    SDL_Color batchSdlColor_{255, 255, 255, 255};
    std::weak_ptr<const SpriteAsset> lastSprite_;  // the last batched quad's, and its picture
    const Picture* lastPicture_ = nullptr;
    const Picture* batchPicture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::optional<SDL_Rect> clip_;  // as set on the renderer
    // An accelerated renderer's first frames draw opaque pictures blended too (at full alpha,
    // the same pixels): a software GL driver compiles a shader variant for drawing without
    // blending, some 200 M instructions, which would otherwise come before the first frame. It
    // comes at the frame after these, while the menu's buttons are still hidden (1.5 s at 60
    // frames a second).
    static constexpr long kBlendedFrames = 90;
    long presented_ = 0;
    std::vector<PaintVertex> split_;  // reused by triangles()
    Log& log_;
    std::map<std::string, Picture> textures_;  // by sprite path
    // The last sprites drawn and their pictures, so that a frame of many copies of one picture
    // looks none of them up by path. Cleared whenever textures are released.
    struct Recent {
        std::weak_ptr<const SpriteAsset> sprite;
        const Picture* picture = nullptr;
    };
    std::unordered_map<const SpriteAsset*, Recent> recent_;
    SDL_Texture* white_ = nullptr;
    Picture whitePicture_, placeholderPicture_;
    struct Font;
    std::map<int, Font*> fonts_;  // by pixel size
    bool fontMissingReported_ = false;
    bool hugeTextReported_ = false;
    struct TextKey {
        std::string text;
        int size;
        std::uint32_t rgba;
        int wrap;
        int align;
        bool operator<(const TextKey& o) const {
            return std::tie(text, size, rgba, wrap, align) <
                   std::tie(o.text, o.size, o.rgba, o.wrap, o.align);
        }
    };
    // The texture, the text's size and the part of the texture it fills.
    std::map<TextKey, std::tuple<SDL_Texture*, int, int, SDL_FPoint>> textCache_;
};

}  // namespace engine
