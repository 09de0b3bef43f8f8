/*
 * Works out where a UI element's rectangle lies and turns it into local and world coordinates.
 * Sizes resolve upwards: an element asks its parent's rectangle, which asks its own parent, until
 * a root canvas supplies the fixed screen rectangle. What sits above an element is cached until
 * the engine's structure version changes, while anchors, sizes and positions are read afresh on
 * each call. The free functions serve objects that have no RectTransform too.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/camera.h"
#include "engine/core/component_cast.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

bool isRootCanvas(const SceneObject& o) {
    const Canvas* c = findExactly<Canvas>(o);
    return c && c->isRoot();
}

constexpr UiRect kScreenRect{{-kReferenceWidth / 2, -kReferenceHeight / 2},
                             {kReferenceWidth, kReferenceHeight}};

}  // namespace

void RectTransform::describe(Type<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

// The version starts at UINT64_MAX, so the first call fills the cache. The parent pointer is only
// used after this check, so a change of hierarchy must move the structure version on. A parent
// holding both a RectTransform and a root canvas is recorded as the former, whose own rect() then
// yields the screen.
const RectTransform::Lookup& RectTransform::lookup() const {
    const std::uint64_t version = object().engine().structureVersion();
    if (lookup_.version == version) return lookup_;
    const SceneObject& o = object();
    const SceneObject* p = o.parent();
    lookup_.rootCanvas = isRootCanvas(o);
    lookup_.parent = p ? findExactly<RectTransform>(*p) : nullptr;
    lookup_.parentRootCanvas = p && !lookup_.parent && isRootCanvas(*p);
    lookup_.version = version;
    return lookup_;
}

UiRect RectTransform::parentRect() const {
    const Lookup& l = lookup();
    if (l.parent) return l.parent->rect();
    if (l.parentRootCanvas) return kScreenRect;
    return {};
}

UiRect parentUiRect(const SceneObject& o) {
    if (const auto* r = findExactly<RectTransform>(o)) return r->parentRect();
    SceneObject* p = o.parent();
    if (!p) return {};
    if (const auto* r = findExactly<RectTransform>(*p)) return r->rect();
    if (isRootCanvas(*p)) return kScreenRect;
    return {};
}

// Anchors 0 and 1 in a 1920 wide parent with sizeDelta.x -100 give a width of 1820; pivot 0.5 puts
// min.x at -910. With equal anchors the span is zero and sizeDelta alone is the size.
UiRect RectTransform::rect() const {
    if (lookup().rootCanvas) return kScreenRect;
    const Vec2 parent = parentRect().size;
    const Vec2 s{(anchorMax.x - anchorMin.x) * parent.x + sizeDelta.x,
                 (anchorMax.y - anchorMin.y) * parent.y + sizeDelta.y};
    return {{-pivot.x * s.x, -pivot.y * s.y}, s};
}

UiRect uiRectOf(const SceneObject& o) {
    if (const auto* r = findExactly<RectTransform>(o)) return r->rect();
    if (isRootCanvas(o)) return kScreenRect;
    return {{-50, -50}, {100, 100}};
}

// With both x anchors 0 in the screen rectangle the reference point is -960, so a local x of -900
// reads as 60.
Vec3 RectTransform::anchoredPosition() const {
    const UiRect p = parentRect();
    const Vec3 local = object().transform().localPosition();
    const float rx = p.min.x + p.size.x * lerp(anchorMin.x, anchorMax.x, pivot.x);
    const float ry = p.min.y + p.size.y * lerp(anchorMin.y, anchorMax.y, pivot.y);
    return {local.x - rx, local.y - ry, local.z};
}

// Exact inverse of anchoredPosition(): both must use the same reference point, or reading a
// position and writing it back would move the element.
void RectTransform::setAnchoredPosition(Vec3 a) {
    const UiRect p = parentRect();
    const float rx = p.min.x + p.size.x * lerp(anchorMin.x, anchorMax.x, pivot.x);
    const float ry = p.min.y + p.size.y * lerp(anchorMin.y, anchorMax.y, pivot.y);
    object().transform().setLocalPosition({a.x + rx, a.y + ry, a.z});
}

std::array<Vec3, 4> worldCornersOf(const SceneObject& o, UiRect r) {
    const Mat4 m = o.transform().localToWorld();
    const Vec2 a = r.min;
    const Vec2 b = r.min + r.size;
    return {m.transformPoint({a.x, a.y, 0}), m.transformPoint({a.x, b.y, 0}),
            m.transformPoint({b.x, b.y, 0}), m.transformPoint({b.x, a.y, 0})};
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    return worldCornersOf(object(), rect());
}

}  // namespace engine
