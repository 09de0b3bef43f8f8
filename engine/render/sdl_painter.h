// Draws with SDL2's renderer: into a window (hardware accelerated where the machine has it) or
// into an offscreen software surface for screenshots without a display.
//
// Supports: textured rectangles at any angle, mirrored or not (SDL_RenderCopyExF), textured and
// plain triangles with colour and alpha (SDL_RenderGeometry; large ones are split, since SDL's
// software rasteriser overflows on large textured triangles), rectangular clipping, text in DejaVu
// Sans (SDL2_ttf, cached by text, size and colour), pictures decoded when a scene loads
// (useTextures) and released when no loaded scene uses them, opaque pictures drawn without
// blending, damaged PNG files refused before decoding (png_check.h) and drawn as a placeholder,
// letterboxing of the 1920 x 1080 reference
// screen into any window size, PNG screenshots of the reference screen. Does not support: texture
// repetition (callers split quads at the wrap), rotated clip rectangles, shaders or custom blend
// modes; a skewed quad is drawn as triangles.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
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
        bool opaque = false;  // every pixel has full alpha
        // What was last set on the texture, so that a run of draws with one colour sets it once.
        mutable std::uint32_t modulation = 0xffffffffu;  // r, g, b, a
        mutable int blend = -1;
    };
    void modulate(const Picture& picture, SDL_Color colour, SDL_BlendMode blend);
    const Picture& picture(const Sprite& sprite);
    struct PictureFile;
    /// A picture's file read and decoded; touches nothing of the painter's, so any thread may.
    static PictureFile readPicture(const std::string& path);
    /// The texture of a picture read by readPicture (on the renderer's thread).
    Picture makePicture(const SpriteAsset& sprite, PictureFile& file);
    Picture decode(const SpriteAsset& sprite);
    SDL_Texture* whiteTexture();
    const Picture& placeholderPicture();
    SDL_FPoint toSdl(Vec2 p) const { return {p.x, 1080.0f - p.y}; }

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;  // owned by offscreen painters
    bool ownsRenderer_ = false;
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
    std::map<TextKey, std::tuple<SDL_Texture*, int, int>> textCache_;
};

}  // namespace engine
