/*
 * Turns the scene's state into painter calls once per frame. drawFrame gathers world drawables,
 * projects masks and drawables through a ScreenMap, draws those outside any canvas at once and
 * sets the rest aside for drawUi, which slots them between the canvas graphics. Both routes end in
 * drawWorldDrawable, which reads masks_, so the masks must be projected before anything is drawn.
 * The member vectors are scratch space refilled each frame, which makes drawing non-reentrant.
 * Apart from drawing, loadedSprites walks the components' reflected fields to list the sprites for
 * the painter to load.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/camera.h"
#include "engine/core/component_cast.h"
#include "engine/core/engine.h"
#include "engine/render/clip_regions.h"
#include "engine/render/draw_order.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Reads p[0] before the loop, so n must be at least 1. For a rotated quad the result is the
// upright box around it.
ScreenRect bounds(const Vec2* p, int n) {
    ScreenRect r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        r.x0 = std::min(r.x0, p[i].x);
        r.y0 = std::min(r.y0, p[i].y);
        r.x1 = std::max(r.x1, p[i].x);
        r.y1 = std::max(r.y1, p[i].y);
    }
    return r;
}

// Points where a linear coordinate running from a (at 0) to b (at 1) crosses a whole number,
// into `out` (reused, so a scrolling sprite allocates nothing once it has been drawn).
void cuts(float a, float b, std::vector<float>& out) {
    // The result runs from 0 to 1 in rising order. From a = 0.5 to b = 2.25 the whole numbers 1
    // and 2 give 0, 0.286, 0.857, 1; with a equal to b only 0 and 1 remain.
    out.assign(1, 0.0f);
    if (a != b) {
        const float lo = std::min(a, b), hi = std::max(a, b);
        // Whole numbers equal to either end are left out, because they would repeat 0 or 1 and
        // make a piece of no width.
        for (float k = std::floor(lo) + 1; k < hi; k += 1)
            out.push_back((k - a) / (b - a));
    }
    out.push_back(1);
    // When b is below a the fractions were found in falling order, and repeatingQuad pairs
    // neighbours.
    std::sort(out.begin(), out.end());
}

// Both edges count as inside, so plain 0..1 coordinates pass, mirrored or not.
bool withinOneTile(const std::array<Vec2, 4>& uv) {
    for (const Vec2& t : uv)
        if (t.x < 0 || t.x > 1 || t.y < 0 || t.y > 1) return false;
    return true;
}

}  // namespace

// The same arithmetic as Camera::worldToScreenPoint, without reading the camera again.
RenderSystem::ScreenMap::ScreenMap(const Camera& camera)
    : at(camera.object().transform().position()), pixelsPerUnit(1.0f / camera.unitsPerPixel()) {}

// The camera's position lands in the middle of the reference screen, y keeps pointing up, and z is
// ignored.
Vec2 RenderSystem::ScreenMap::operator()(Vec3 world) const {
    return {(world.x - at.x) * pixelsPerUnit + kReferenceWidth / 2,
            (world.y - at.y) * pixelsPerUnit + kReferenceHeight / 2};
}

// Appends to `out` without clearing it. Both axes are cut separately and each pairing of a column
// with a row becomes one piece, its corners interpolated across the quad, so rotated quads work
// too.
void repeatingQuad(std::vector<RepeatPiece>& out, const Vec2 c[4], const Vec2 uv[4]) {
    auto at = [&](float s, float t) {
        Vec2 bottom = c[0] + (c[1] - c[0]) * s, top = c[3] + (c[2] - c[3]) * s;
        return bottom + (top - bottom) * t;
    };
    // Only three corners are read for the coordinates; this is where they have to be axis aligned.
    const float u0 = uv[0].x, u1 = uv[1].x, v0 = uv[0].y, v1 = uv[3].y;
    thread_local std::vector<float> su, sv;
    cuts(u0, u1, su);
    cuts(v0, v1, sv);
    for (std::size_t i = 0; i + 1 < su.size(); ++i)
        for (std::size_t j = 0; j + 1 < sv.size(); ++j) {
            const float sa = su[i], sb = su[i + 1], ta = sv[j], tb = sv[j + 1];
            const float ua = u0 + (u1 - u0) * sa, ub = u0 + (u1 - u0) * sb;
            const float va = v0 + (v1 - v0) * ta, vb = v0 + (v1 - v0) * tb;
            // Shift the piece into 0..1 by the whole part of its middle.
            const float ku = std::floor((ua + ub) / 2), kv = std::floor((va + vb) / 2);
            out.push_back({{at(sa, ta), at(sb, ta), at(sb, tb), at(sa, tb)},
                           {ua - ku, va - kv},
                           {ub - ku, vb - kv}});
        }
}

RenderSystem::RenderSystem(Engine& engine, Painter* painter) : Module(engine), painter_(painter) {}

void RenderSystem::render() {
    if (painter_) drawFrame(*painter_);
}

namespace {

// The canvas an object is drawn with: its nearest ancestor (or itself) with an enabled Canvas.
const Canvas* canvasOf(const SceneObject& o) {
    // A disabled Canvas does not end the search; an enabled one further up still claims the
    // object.
    for (const SceneObject* at = &o; at; at = at->parent())
        if (const Canvas* c = findExactly<Canvas>(*at); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace

// Without a main camera the frame is cleared to black and only the overlays are drawn, still
// between begin and end.
void RenderSystem::drawFrame(Painter& p) {
    const Camera* camera = Camera::main(engine());
    p.begin(camera ? camera->background : Color{0, 0, 0, 1});
    if (camera) {
        const ScreenMap toScreen(*camera);
        collectWorldDrawables(engine(), world_, &maskComponents_);
        masks_.clear();
        for (const SpriteMask* m : maskComponents_) {
            auto q = m->worldQuad();
            Vec2 pts[4];
            for (int i = 0; i < 4; ++i)
                pts[i] = toScreen(q[i]);
            // A mask is kept as an upright screen rectangle, so a rotated one acts through its
            // bounding box.
            masks_.push_back(bounds(pts, 4));
        }
        // Sprites and particles inside a canvas are drawn with that canvas, in hierarchy order
        // among its graphics; the others first, in the world's drawing order.
        inCanvas_.clear();
        const UiSystem* ui = engine().findModule<UiSystem>();
        // Spares each drawable the walk up its parents when no canvas is enabled. Without a
        // UiSystem that is unknown, so the walk is made.
        const bool anyCanvas = !ui || ui->anyCanvasEnabled();
        for (const WorldDrawable& d : world_) {
            const Component& c = d.sprite ? static_cast<const Component&>(*d.sprite) : *d.particles;
            if (const Canvas* canvas = anyCanvas ? canvasOf(c.object()) : nullptr)
                inCanvas_.emplace_back(canvas, d);
            else
                drawWorldDrawable(p, toScreen, d);
        }
        drawUi(p, *camera, inCanvas_);
    }
    for (auto& overlay : overlays_)
        overlay(p);
    p.end();
}

void RenderSystem::sceneLoaded(const std::string& /*name*/) {
    if (painter_) painter_->useTextures(loadedSprites());
}

std::vector<Sprite> RenderSystem::loadedSprites() {
    std::vector<Sprite> sprites;
    engine().forEachObject(
        [&](SceneObject& o) {
            for (const auto& c : o.components())
                for (const FieldInfo* f : c->typeInfo().allFields())
                    collectSprites(*f->type, f->in(*c), sprites);
        },
        true);
    // unique removes only neighbouring duplicates, so equal sprites have to be brought together
    // first.
    std::sort(sprites.begin(), sprites.end());
    sprites.erase(std::unique(sprites.begin(), sprites.end()), sprites.end());
    return sprites;
}

// Recurses through lists and records until it reaches sprites, skipping empty ones and adding
// duplicates as they come. The const_casts only satisfy the accessors; values are just read here.
void collectSprites(const TypeDesc& type, const void* value, std::vector<Sprite>& out) {
    switch (type.kind) {
        case ValueKind::Sprite:
            if (const Sprite& s = *static_cast<const Sprite*>(value)) out.push_back(s);
            return;
        case ValueKind::List:
            for (std::size_t i = 0, n = type.size(value); i < n; ++i)
                collectSprites(*type.element, type.at(const_cast<void*>(value), i), out);
            return;
        case ValueKind::Record:
            for (const FieldInfo& f : type.record().fields)
                if (!f.isStatic) collectSprites(*f.type, f.address(const_cast<void*>(value)), out);
            return;
        default:
            return;
    }
}

void RenderSystem::drawWorldDrawable(Painter& p, const ScreenMap& toScreen,
                                     const WorldDrawable& d) {
    if (const SpriteRenderer* s = d.sprite) {
        float q[4][2];
        s->worldQuadXY(q);
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = toScreen(Vec3{q[i][0], q[i][1], 0});
        // The usual sprite shows its picture once: one quad. Only a scrolled (repeating)
        // texture is cut into pieces that each stay inside one tile.
        // An offset of exactly (0, 0) (to the bit) gives coordinates 0..1 (what textureCoords
        // would add up to): no need to work them out or look.
        static constexpr Vec2 kNoOffset{};
        // These bounds are used only when the picture shows once; otherwise each piece brings its
        // own.
        Vec2 uvMin{0, 0}, uvMax{1, 1};
        bool once = true;
        if (std::memcmp(&s->textureOffset, &kNoOffset, sizeof(Vec2)) != 0) {
            const auto uv = s->textureCoords();
            uvMin = uv[0];
            uvMax = uv[2];
            once = withinOneTile(uv);
            if (!once) {
                pieces_.clear();
                repeatingQuad(pieces_, corners, uv.data());
            }
        }
        // Kept as a lambda because a masked sprite is drawn again for each visible region.
        auto draw = [&] {
            if (once)
                p.quad(s->sprite, corners, uvMin, uvMax, s->color);
            else
                for (const RepeatPiece& piece : pieces_)
                    p.quad(s->sprite, piece.corners, piece.uvMin, piece.uvMax, s->color);
        };
        if (s->maskInteraction == SpriteMaskInteraction::None) {
            draw();
            return;
        }
        const ScreenRect area = bounds(corners, 4);
        const auto regions = s->maskInteraction == SpriteMaskInteraction::VisibleInsideMask
                                 ? insideMasks(area, masks_)
                                 : outsideMasks(area, masks_);
        // The whole sprite is submitted each time and the clip cuts it to the region; with no
        // regions nothing is drawn.
        for (const ScreenRect& r : regions) {
            p.clip(r);
            draw();
        }
        // Clipping stays in force in the painter, so it is lifted here or later drawables would be
        // cut as well.
        p.clip(std::nullopt);
    } else if (const ParticleEffect* e = d.particles) {
        for (const ParticleView& pv : e->particleViews()) {
            // ax and ay are the rotated half-width and half-height. With size 2 and no rotation
            // they are (1, 0) and (0, 1), putting the corners one unit either side of the
            // position. Masks are not applied to particles.
            const float half = pv.size / 2, rad = pv.rotation * kDegToRad;
            const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
            const Vec3 ax{cs, sn, 0}, ay{-sn, cs, 0};
            const Vec2 corners[4] = {
                toScreen(pv.position - ax - ay), toScreen(pv.position + ax - ay),
                toScreen(pv.position + ax + ay), toScreen(pv.position - ax + ay)};
            p.quad(e->sprite, corners, {0, 0}, {1, 1}, pv.color);
        }
    }
}

void RenderSystem::drawUi(Painter& p, const Camera& camera,
                          const std::vector<std::pair<const Canvas*, WorldDrawable>>& inCanvas) {
    UiSystem* ui = engine().findModule<UiSystem>();
    if (!ui) {
        const ScreenMap toScreen(camera);
        for (const auto& [canvas, d] : inCanvas)
            drawWorldDrawable(p, toScreen, d);
        return;
    }
    const std::vector<UiDrawItem> items = ui->drawList();  // lays the canvases out first
    const ScreenMap toScreen(camera);                      // after the layout
    // Without canvas drawables the list order is enough, and the ranking below is avoided.
    if (inCanvas.empty()) {
        for (const UiDrawItem& item : items)
            drawItem(p, toScreen, item);
        return;
    }
    // Hierarchy order of every active object, to place canvas drawables among the graphics.
    std::unordered_map<const SceneObject*, int> order;
    int next = 0;
    engine().forEachObject([&](SceneObject& o) { order[&o] = next++; }, false);
    auto rank = [&](const SceneObject& o) {
        auto it = order.find(&o);
        // An object missing from the walk ranks after all those in it.
        return it == order.end() ? next : it->second;
    };
    // Each drawable goes after the last graphic of its canvas that comes before it.
    std::vector<std::vector<const WorldDrawable*>> after(items.size() + 1);
    for (const auto& [canvas, d] : inCanvas) {
        const Component& c = d.sprite ? static_cast<const Component&>(*d.sprite) : *d.particles;
        const int r = rank(c.object());
        std::size_t slot = items.size();  // no graphic of its canvas: on top
        std::optional<std::size_t> first;
        // Say four items, of which 2 and 3 belong to this canvas with ranks 5 and 8. A drawable of
        // rank 6 gets slot 3, between them; one of rank 9 gets slot 4, after both.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].canvas != canvas) continue;
            if (!first) first = i;
            if (rank(items[i].graphic->object()) < r) slot = i + 1;
        }
        // The starting value also means that no graphic came earlier. In the example rank 4 leaves
        // slot at 4, but the canvas's first graphic ranks 5, so the drawable moves to slot 2,
        // beneath it.
        if (slot == items.size() && first && rank(items[*first].graphic->object()) > r)
            slot = *first;
        // Points into inCanvas, which must stay unchanged until the loop below ends. Drawables
        // sharing a slot keep their world drawing order.
        after[slot].push_back(&d);
    }
    for (std::size_t i = 0; i <= items.size(); ++i) {
        if (i > 0) drawItem(p, toScreen, items[i - 1]);
        for (const WorldDrawable* d : after[i])
            drawWorldDrawable(p, toScreen, *d);
    }
}

void RenderSystem::drawItem(Painter& p, const ScreenMap& toScreen, const UiDrawItem& item) {
    if (item.image)
        drawImage(p, toScreen, item);
    else if (item.text)
        drawText(p, toScreen, item);
}

void RenderSystem::drawImage(Painter& p, const ScreenMap& toScreen, const UiDrawItem& item) {
    const Image& img = *item.image;
    // Draw items list corners bottom left, top left, top right, bottom right.
    const Vec2 bl = toScreen(item.corners[0]), tl = toScreen(item.corners[1]),
               tr = toScreen(item.corners[2]), br = toScreen(item.corners[3]);
    // Everything except a partial radial fill is one quad, using the item's corners and
    // coordinates as given. The painter wants the corners in another order: bottom left, bottom
    // right, top right, top left.
    if (img.fillMethod != FillMethod::Radial360 || img.fillAmount >= 1) {
        const Vec2 corners[4] = {bl, br, tr, tl};
        p.quad(img.sprite, corners, item.uvMin, item.uvMax, item.color);
        return;
    }
    std::vector<PaintVertex> v;
    // A radial fill: a fan from the centre, sweeping fillAmount of a turn from the origin side.
    const float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    auto at = [&](float s, float t) {
        Vec2 bottom = bl + (br - bl) * s, top = tl + (tr - tl) * s;
        return PaintVertex{bottom + (top - bottom) * t,
                           {item.uvMin.x + (item.uvMax.x - item.uvMin.x) * s,
                            item.uvMin.y + (item.uvMax.y - item.uvMin.y) * t},
                           item.color};
    };
    // Origins 0 to 3 are bottom, right, top and left. Angles grow anticlockwise from the right
    // because y points up, hence the negative sweep for a clockwise fill.
    const float startDeg[4] = {-90, 0, 90, 180};
    const float start = startDeg[std::clamp(img.fillOrigin, 0, 3)] * kDegToRad;
    const float sweep = amount * 2 * kPi * (img.fillClockwise ? -1.0f : 1.0f);
    // Finer for larger fills: half a turn takes 32 triangles, and a sliver at least 4.
    const int steps = std::max(4, static_cast<int>(64 * amount));
    const PaintVertex centre = at(0.5f, 0.5f);
    auto edge = [&](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        // Stretches the direction until it meets the edge of the unit square: at 45 degrees k is
        // about 0.707 and the point is the corner (1, 1). The larger of the two parts is at least
        // 0.707, so the division is sound.
        const float k = 0.5f / std::max(std::fabs(c), std::fabs(s));
        return at(0.5f + k * c, 0.5f + k * s);
    };
    PaintVertex prev = edge(start);
    for (int i = 1; i <= steps; ++i) {
        // Each angle is worked out from the start, not accumulated, so rounding does not build up
        // over the sweep.
        PaintVertex next = edge(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        v.insert(v.end(), {centre, prev, next});
        prev = next;
    }
    p.triangles(img.sprite, v);
}

void RenderSystem::drawText(Painter& p, const ScreenMap& toScreen, const UiDrawItem& item) {
    const Text& t = *item.text;
    const Vec2 bl = toScreen(item.corners[0]), tl = toScreen(item.corners[1]),
               tr = toScreen(item.corners[2]);
    const float height = (tl - bl).length();
    // Converts layout units to screen pixels: a box 100 high shown 50 high halves the font size. A
    // box without height keeps the size unscaled.
    const float scale = item.size.y > 0 ? height / item.size.y : 1;
    const float size = t.fontSize * scale;
    // Value 5, for instance, gives column 2 and row 1: right aligned, middle row.
    const int a = static_cast<int>(t.alignment);
    const int column = a % 3, row = a / 3;  // alignment lists upper, middle, lower rows of three
    const float x0 = bl.x, x1 = tr.x, y0 = bl.y, y1 = tl.y;
    const float x = column == 0 ? x0 : column == 1 ? (x0 + x1) / 2 : x1;
    // y is the vertical centre of the text, so the upper and lower rows move in from the edge by
    // half the font size.
    const float y = row == 0 ? y1 - size / 2 : row == 1 ? (y0 + y1) / 2 : y0 + size / 2;
    p.text(t.text, {x, y}, size, item.color,
           column == 0   ? TextAlign::Left
           : column == 1 ? TextAlign::Center
                         : TextAlign::Right,
           x1 - x0);
}

}  // namespace engine
