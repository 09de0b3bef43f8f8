// The rectangle of a UI element: anchors in its parent's rectangle, pivot and size. The
// element's position stays in its Transform (local units are reference pixels under a canvas),
// so a world-position tween and an anchored-position tween move the same thing.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class Type;

/// A rectangle in an element's own space: the corner nearest minus infinity, and the size.
struct UiRect {
    Vec2 min{};
    Vec2 size{};
};

// Nothing derives from it: the lookups of the frame find it by its exact type.
class RectTransform final : public Component {
public:
    /// Where the element's corners are pinned in the parent's rectangle, 0..1 each.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of the rectangle that sits at the Transform's position, 0..1 from bottom left.
    Vec2 pivot{0.5f, 0.5f};
    /// Reference pixels added to the anchors' span of the parent's size.
    Vec2 sizeDelta{100, 100};

    static void describe(Type<RectTransform>& t);

    /// (anchorMax - anchorMin) * parent size + sizeDelta, in reference pixels; a root canvas
    /// is always 1920 x 1080.
    Vec2 size() const { return rect().size; }
    /// The rectangle around the pivot, in the element's own space.
    UiRect rect() const;
    /// x, y: the pivot relative to the anchors' reference point in the parent's rectangle, in
    /// the parent's units; z: the local z. Computed from the Transform.
    Vec3 anchoredPosition() const;
    void setAnchoredPosition(Vec3 position);
    /// World corners: bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> worldCorners() const;
    /// The parent's rectangle, as anchors see it (parentUiRect of the element's object).
    UiRect parentRect() const;

private:
    // What rect() finds up the hierarchy, kept while the engine's structure count stays: the
    // element is a root canvas; the parent's RectTransform; the parent is a root canvas.
    struct Lookup {
        std::uint64_t version = UINT64_MAX;
        bool rootCanvas = false;
        const RectTransform* parent = nullptr;
        bool parentRootCanvas = false;
    };
    const Lookup& lookup() const;
    mutable Lookup lookup_;
};

/// The rectangle an object's UI content lays out in: its RectTransform's, a root canvas's
/// screen, or (neither) a 100 x 100 square around the object.
UiRect uiRectOf(const SceneObject& object);
/// The parent's rectangle, as anchors see it; empty at the origin when there is none.
UiRect parentUiRect(const SceneObject& object);
/// Four corners of a rectangle of the object's own space, in world space (same order as above).
std::array<Vec3, 4> worldCornersOf(const SceneObject& object, UiRect r);

}  // namespace engine
