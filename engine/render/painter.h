// What the scene renderer asks of a drawing backend: textured or plain quads and polygons in
// reference pixels (1920 x 1080, origin bottom left), text, and rectangular clipping. The SDL
// backend (sdl_painter.h) draws them into a window or an offscreen surface; tests may record them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/math.h"

namespace engine {

/// An axis-aligned rectangle in reference pixels.
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const ScreenRect&) const = default;
};

struct PaintVertex {
    Vec2 position;  ///< reference pixels
    Vec2 uv;        ///< 0..1 across the sprite, v = 0 at the sprite's bottom
    Color color;
};

enum class TextAlign { Left, Center, Right };

class Painter {
public:
    virtual ~Painter() = default;
    /// Starts a frame cleared to `background` (letterbox bars are black).
    virtual void begin(Color background) = 0;
    /// Triangles (three vertices each) textured with the sprite, or plain colour when it is null.
    virtual void triangles(const Sprite& sprite, const std::vector<PaintVertex>& vertices) = 0;
    /// A textured quad, corners bottom left, bottom right, top right, top left, showing the part
    /// uvMin..uvMax of the sprite (a larger min than max mirrors). The usual way to draw.
    virtual void quad(const Sprite& sprite, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax,
                      Color color) = 0;
    /// Text whose block's anchor point (left, centre or right of its vertical middle) is at
    /// `at`, in lines `sizePx` tall, broken at line ends and wrapped at `wrapWidth` (0: never).
    virtual void text(const std::string& text, Vec2 at, float sizePx, Color color, TextAlign align,
                      float wrapWidth) = 0;
    /// Limits drawing to a rectangle until cleared.
    virtual void clip(std::optional<ScreenRect> rect) = 0;
    virtual void end() = 0;
    /// The pictures the loaded scenes use: a backend that holds textures decodes these now (so
    /// that no frame waits for them) and may let go of every other. Default: nothing to do.
    virtual void useTextures(const std::vector<Sprite>& /*sprites*/) {}
};

/// Two triangles for a quad given corners bottom-left, bottom-right, top-right, top-left.
void quadTriangles(std::vector<PaintVertex>& out, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax,
                   Color color);

}  // namespace engine
