// The UI module: keeps root canvases on the main camera, lists UI graphics in draw order for the
// renderer, hit-tests them (top-most first), keeps the UI's current selection, and routes the
// primary pointer in step 3 of the frame: presses that hit the UI go to a Draggable element's
// scripts or to its buttons and event relays, the others to the scripts of the world collider
// under the pointer; a dragged element released over a world collider is dropped on it.
#pragma once

#include <array>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/script.h"

namespace engine {

class Button;
class Canvas;
class EventRelay;
class Graphic;
class Image;
class Text;

/// One graphic to draw, in order: later items are drawn over earlier ones.
struct UiDrawItem {
    const Graphic* graphic = nullptr;
    const Image* image = nullptr;  ///< set for images
    const Text* text = nullptr;    ///< set for texts
    const Canvas* canvas = nullptr;
    int sortingOrder = 0;  ///< its canvas's
    /// World corners of what to draw (fill and preserved aspect applied): bottom left, top left,
    /// top right, bottom right.
    std::array<Vec3, 4> corners{};
    /// The part of the sprite these corners show (horizontal and vertical fill cut it; a radial
    /// fill is left to the renderer, by the image's fill fields).
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
    /// The graphic's colour times the tint of a button on the same object.
    Color color{};
    /// The element's rectangle in reference pixels (for laying out text).
    Vec2 size{};
};

class UiSystem : public Module {
public:
    /// Reads the pointer from the InputSystem module, when there is one.
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    /// The UI's current selection: the interactable button that the last press hit, or null
    /// when that press hit no UI or something not selectable. Set in step 3, so the scripts of
    /// the same frame see it; it stays after the release.
    SceneObject* selection() const { return selection_.get(); }
    void setSelection(SceneObject* object) { selection_ = object; }

    /// Puts every root canvas on the main camera (x, y; z = 0; scale = units per pixel). Runs
    /// at the start of step 3 and before drawing.
    void layoutCanvases();
    /// Every visible graphic, canvases by sorting order (ties: hierarchy order), inside a canvas
    /// by hierarchy order.
    std::vector<UiDrawItem> drawList();
    /// The top-most enabled graphic that takes hits under a screen point, or null. The whole
    /// rectangle counts, whatever the fill, alpha or preserved aspect.
    Graphic* hitTest(Vec2 screen);
    /// The object that handles a press on that graphic: the nearest one, from the graphic up,
    /// with a Button or an EventRelay (null when there is none).
    static SceneObject* pressHandler(const Graphic& hit);

    /// The current press went to the UI (rather than to the world or nowhere).
    bool pressOnUi() const { return pressOnUi_; }
    /// The world object whose scripts got the current press, or null.
    SceneObject* worldPressed() const { return worldPressed_.get(); }
    /// The Draggable UI element the current press holds, or null.
    SceneObject* dragged() const { return dragged_.get(); }

    /// Step 3 of the frame: lays out the canvases, then routes the primary pointer's release
    /// (relay release, click, collider up), press (UI or collider down) or hold (collider drag).
    void dispatchUiEvents() override;
    /// Places the new scene's canvases before its scripts first run.
    void sceneLoaded(const std::string& name) override;
    void componentAdded(Component& component) override;
    void componentDestroyed(Component& component) override;
    /// Whether any object's canvas (its first) is enabled: without one, nothing is drawn with
    /// a canvas.
    bool anyCanvasEnabled() const;

private:
    struct Batch;
    std::vector<Batch> collect() const;
    /// The canvas is its object's first and enabled.
    static bool counts(const Canvas& canvas);
    /// The object is one that a walk of the loaded scenes' active objects reaches.
    bool reached(const SceneObject& object) const;
    void press(Vec2 screen);
    void release(Vec2 screen, bool cancelled);
    void drag(Vec2 screen);
    void pressWorld(Vec2 screen);
    /// The nearest world object under the point, leaving out `except` and its children.
    SceneObject* pickWorld(Vec2 screen, const SceneObject* except);
    void drop(SceneObject& dragged, Vec2 screen);
    void deliver(SceneObject& object, void (Script::*hook)(const PointerEvent&), const char* name,
                 Vec2 screen);
    void invokeAll(std::vector<Binding> bindings);

    // Every Canvas component, so that the frame need not search the hierarchy for them.
    std::vector<const Canvas*> canvases_;
    Ref<SceneObject> selection_;
    Ref<Button> pressedButton_;
    Ref<EventRelay> pressedRelay_;
    Ref<SceneObject> worldPressed_;
    Ref<SceneObject> dragged_;
    bool pressOnUi_ = false;
};

}  // namespace engine
