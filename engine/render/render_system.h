// Draws a frame: the main camera's background, the world's sprites and particles in drawing
// order (with sprite masks), then the UI canvases in sorting order, then overlays (a simulated
// advert's card). It draws into whatever Painter it is given: the window's, or an offscreen one
// for screenshots.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/module.h"
#include "engine/render/draw_order.h"
#include "engine/render/painter.h"

namespace engine {

class Camera;
class Canvas;
class SpriteMask;
struct TypeDesc;
struct UiDrawItem;

/// One piece of a quad with a repeating texture: corners bottom left, bottom right, top right,
/// top left, and the part of the texture it shows.
struct RepeatPiece {
    Vec2 corners[4];
    Vec2 uvMin, uvMax;
};

class RenderSystem : public Module {
public:
    /// `painter` may be null (headless): frames are then drawn only when asked.
    RenderSystem(Engine& engine, Painter* painter = nullptr);

    void setPainter(Painter* painter) { painter_ = painter; }
    /// Something drawn over everything else, in the order added.
    void addOverlay(std::function<void(Painter&)> overlay) {
        overlays_.push_back(std::move(overlay));
    }

    /// Step 8 of the frame: draws into the painter, if there is one.
    void render() override;
    /// Draws the current state of the scenes into `painter` now.
    void drawFrame(Painter& painter);
    /// Hands the painter the pictures of every loaded scene, so they are decoded before the
    /// scene's first frame and the others can go.
    void sceneLoaded(const std::string& name) override;
    /// The pictures every loaded scene (survivors included) refers to, each once.
    std::vector<Sprite> loadedSprites();

private:
    /// The camera's world-to-screen mapping, its place and scale read once.
    struct ScreenMap {
        Vec3 at;
        float pixelsPerUnit;
        explicit ScreenMap(const Camera& camera);
        Vec2 operator()(Vec3 world) const;
    };
    void drawWorldDrawable(Painter& p, const ScreenMap& toScreen, const WorldDrawable& d);
    void drawUi(Painter& p, const Camera& camera,
                const std::vector<std::pair<const Canvas*, WorldDrawable>>& inCanvas);
    void drawItem(Painter& p, const ScreenMap& toScreen, const UiDrawItem& item);
    void drawImage(Painter& p, const ScreenMap& toScreen, const UiDrawItem& item);
    void drawText(Painter& p, const ScreenMap& toScreen, const UiDrawItem& item);

    Painter* painter_;
    std::vector<std::function<void(Painter&)>> overlays_;
    // This frame's work, kept between frames so that drawing allocates nothing once warm.
    std::vector<ScreenRect> masks_;  // on the screen
    std::vector<const SpriteMask*> maskComponents_;
    std::vector<WorldDrawable> world_;
    std::vector<std::pair<const Canvas*, WorldDrawable>> inCanvas_;
    std::vector<RepeatPiece> pieces_;
};

/// Every sprite held in a value of that type (a sprite field, a list or a record of them).
void collectSprites(const TypeDesc& type, const void* value, std::vector<Sprite>& out);

/// Splits a quad whose texture coordinates run past 0..1 (a repeating texture) into pieces whose
/// coordinates stay within 0..1. Corners and coordinates are bottom left, bottom right, top
/// right, top left; the coordinates must be axis aligned.
void repeatingQuad(std::vector<RepeatPiece>& out, const Vec2 corners[4], const Vec2 uv[4]);

}  // namespace engine
