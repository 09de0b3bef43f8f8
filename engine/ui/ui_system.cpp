/*
 * Runs the UI each frame: places root canvases on the camera, gathers graphics into one batch per
 * canvas, and turns that order into a draw list or, read backwards, into a hit test. A pointer
 * press is settled once, going to a draggable element, to a button or relay, or to a world object
 * when no graphic is hit. What took the press is remembered, and later drags and the release go
 * there rather than to whatever is then under the pointer. Bound methods and scripts may destroy
 * objects midway, so remembered targets are fetched again after such calls.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/camera.h"
#include "engine/core/component_cast.h"
#include "engine/core/engine.h"
#include "engine/core/picking.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draggable.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Positive when p lies left of the line from a to b, negative when right, zero on it. For a (0,0),
// b (0,1) and p (1,0) it gives -1.
float cross2(Vec3 a, Vec3 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Inside the quad as seen along the view direction (x, y), whichever way round its corners go
// (a negative scale mirrors them). Edges count as inside; a collapsed quad holds nothing.
bool inside(const std::array<Vec3, 4>& q, Vec2 p) {
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const float c = cross2(q[i], q[(i + 1) % 4], p);
        anyPositive |= c > 0;
        anyNegative |= c < 0;
    }
    // Twice the signed area. A quad scaled down to a point has zero for each edge test, so without
    // this check it would seem to contain every point.
    const float area = cross2(q[0], q[1], q[2].xy()) + cross2(q[0], q[2], q[3].xy());
    return area != 0 && !(anyPositive && anyNegative);
}

// The rectangle an image draws in, before any fill: its element's (`r`), fitted to the sprite's
// aspect ratio when asked.
UiRect drawnRect(const Graphic& g, UiRect r) {
    const auto* image = exactly<Image>(g);
    if (!image || !image->preserveAspect || !image->sprite) return r;
    const float sw = image->sprite->widthPx, sh = image->sprite->heightPx;
    // Written as a negated "all fine" test, so a NaN sprite size also falls back to the plain
    // rectangle, and the divisions below never see a zero.
    if (!(sw > 0 && sh > 0 && r.size.x != 0 && r.size.y != 0)) return r;
    const float spriteAspect = sw / sh;
    const float rectAspect = r.size.x / r.size.y;
    Vec2 fitted = r.size;
    // The side that is too long is shortened. A 200 x 100 rectangle with a square sprite has
    // aspect 2 against 1, so the width becomes 100 and 50 is left free on either side.
    if (std::abs(rectAspect) > spriteAspect)
        fitted.x = r.size.y * spriteAspect * (r.size.x < 0 ? -1.0f : 1.0f);
    else
        fitted.y = r.size.x / spriteAspect * (r.size.y < 0 ? -1.0f : 1.0f);
    const Vec2 centre = r.min + r.size / 2;
    return {centre - fitted / 2, fitted};
}

}  // namespace

struct UiSystem::Batch {
    const Canvas* canvas = nullptr;
    int order = 0;
    std::vector<Graphic*> graphics;  // hierarchy order
};

UiSystem::UiSystem(Engine& engine) : Module(engine) {
    // Canvases made before the module.
    engine.forEachObject(
        [&](SceneObject& o) {
            for (const auto& c : o.components())
                componentAdded(*c);
        },
        true);
}

UiSystem::~UiSystem() = default;

// Canvases are listed whether enabled or not; counts() and reached() filter them at the time of
// use, so toggling one needs no bookkeeping here.
void UiSystem::componentAdded(Component& component) {
    if (const Canvas* c = exactly<Canvas>(component)) canvases_.push_back(c);
}

void UiSystem::componentDestroyed(Component& component) {
    std::erase(canvases_, &component);
}

// If an object holds several canvases, only the one findExactly returns counts, which matches the
// canvas collect() uses for that object.
bool UiSystem::counts(const Canvas& canvas) {
    return canvas.enabled() && findExactly<Canvas>(canvas.object()) == &canvas;
}

// Both flags are tested at each level up to the root, since an ancestor about to be destroyed
// takes this object with it.
bool UiSystem::reached(const SceneObject& o) const {
    if (o.scene() != &engine().activeScene() && o.scene() != &engine().survivors()) return false;
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at->markedForDestroy() || !at->activeInHierarchy()) return false;
    return true;
}

// Does not ask reached(), so an enabled canvas on an inactive object still makes this true.
bool UiSystem::anyCanvasEnabled() const {
    return std::any_of(canvases_.begin(), canvases_.end(),
                       [](const Canvas* c) { return counts(*c); });
}

// ---------------------------------------------------------------------------------------------
// Layout and order

void UiSystem::layoutCanvases() {
    const Camera* cam = Camera::main(engine());
    const Vec3 at = cam ? cam->object().transform().position() : Vec3{};
    // Without a camera the view is taken as 10.8 units high, which over 1080 reference pixels is
    // 0.01 units per pixel.
    const float unitsPerPixel = cam ? cam->unitsPerPixel() : 2 * 5.4f / kReferenceHeight;
    // No root canvas lies above another, so the order they are placed in makes no difference.
    for (const Canvas* c : canvases_) {
        if (!counts(*c) || !c->isRoot() || !reached(c->object())) continue;
        SceneObject& o = c->object();
        Transform& t = o.transform();
        t.setPosition({at.x, at.y, 0});
        t.setEulerAngles({0, 0, 0});
        Vec3 parent = o.parent() ? o.parent()->transform().lossyScale() : Vec3{1, 1, 1};
        // Cancels the parent's scale so that one local unit is one reference pixel in the world:
        // at 0.01 units per pixel under a parent scaled by 2, the local scale is 0.005. A parent
        // scale of zero cannot be cancelled and would divide by zero.
        auto over = [&](float p) { return p != 0 ? unitsPerPixel / p : unitsPerPixel; };
        t.setLocalScale({over(parent.x), over(parent.y), over(parent.z)});
    }
}

std::vector<UiSystem::Batch> UiSystem::collect() const {
    std::vector<Batch> batches;
    // Saves walking the whole hierarchy when no canvas could yield a batch.
    if (std::none_of(canvases_.begin(), canvases_.end(),
                     [&](const Canvas* c) { return counts(*c) && reached(c->object()); }))
        return batches;
    // Depth first with an explicit stack, each object with the batch it draws in (none above
    // the first canvas).
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Batches are referred to by index, because adding one may move the vector's elements and
    // would break pointers. Roots and children are pushed last to first, so they are popped in
    // hierarchy order.
    std::vector<std::pair<SceneObject*, std::size_t>> stack;
    const std::vector<SceneObject*> roots = engine().roots();
    for (auto r = roots.rbegin(); r != roots.rend(); ++r)
        stack.emplace_back(*r, kNone);
    while (!stack.empty()) {
        auto [o, batch] = stack.back();
        stack.pop_back();
        // Skipping here also drops everything below the object, as its children are never pushed.
        if (o->markedForDestroy() || !o->activeInHierarchy()) continue;
        if (const Canvas* c = findExactly<Canvas>(*o)) {
            if (!c->enabled()) continue;  // a switched-off canvas hides all it holds
            batches.push_back({c, c->sortingOrder, {}});
            // Only this object and its descendants switch to the new batch. With picture 1, a
            // nested canvas and picture 2 as siblings, picture 2 still goes into the outer batch.
            batch = batches.size() - 1;
        }
        if (batch != kNone)
            for (const auto& c : o->components()) {
                // The UI's graphics are images and texts.
                const Graphic* g = exactly<Image>(*c);
                // The lookup is by exact type, so a class derived from Image or Text would be
                // neither drawn nor hit.
                if (!g) g = exactly<Text>(*c);
                if (g && g->enabled() && !c->markedForDestroy())
                    batches[batch].graphics.push_back(const_cast<Graphic*>(g));
            }
        for (std::size_t i = o->childCount(); i-- > 0;)
            stack.emplace_back(&o->child(i), batch);
    }
    // Must be stable: canvases of equal order keep the hierarchy order in which they were found.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Batch& a, const Batch& b) { return a.order < b.order; });
    return batches;
}

std::vector<UiDrawItem> UiSystem::drawList() {
    layoutCanvases();
    std::vector<UiDrawItem> out;
    for (const Batch& b : collect())
        for (const Graphic* g : b.graphics) {
            UiDrawItem item;
            item.graphic = g;
            item.image = exactly<Image>(*g);
            item.text = exactly<Text>(*g);
            item.canvas = b.canvas;
            item.sortingOrder = b.order;
            // item.size stays the full element size, even when the corners below are fitted to the
            // sprite or cut by the fill.
            const UiRect element = uiRectOf(g->object());
            item.size = element.size;
            item.color = g->color;
            if (const Button* button = findExactly<Button>(g->object()))
                item.color = times(item.color, button->tint());
            UiRect r = drawnRect(*g, element);
            if (item.image && item.image->fillMethod != FillMethod::None) {
                const float fill = std::clamp(item.image->fillAmount, 0.0f, 1.0f);
                const bool fromFar = item.image->fillOrigin == 1;
                if (item.image->fillMethod == FillMethod::Horizontal) {
                    // The start moves before the size shrinks, as it needs the full width. For
                    // min.x -100, width 200 and fill 0.25 from the right, min.x becomes 50, the
                    // width 50 and u runs from 0.75 to 1, so the picture is cropped, not squeezed.
                    // A radial fill takes neither branch and keeps its full corners.
                    if (fromFar) r.min.x += r.size.x * (1 - fill);
                    r.size.x *= fill;
                    item.uvMin.x = fromFar ? 1 - fill : 0;
                    item.uvMax.x = fromFar ? 1 : fill;
                } else if (item.image->fillMethod == FillMethod::Vertical) {
                    if (fromFar) r.min.y += r.size.y * (1 - fill);
                    r.size.y *= fill;
                    item.uvMin.y = fromFar ? 1 - fill : 0;
                    item.uvMax.y = fromFar ? 1 : fill;
                }
            }
            item.corners = worldCornersOf(g->object(), r);
            out.push_back(item);
        }
    return out;
}

// Walks batches and graphics from last to first, so the topmost drawn graphic wins. It tests the
// element's full rectangle, not the drawn one: the margins of a fitted sprite and the unfilled
// part of an image take hits too.
Graphic* UiSystem::hitTest(Vec2 screen) {
    const Vec2 p = screenToWorld(engine(), screen).xy();
    std::vector<Batch> batches = collect();
    for (auto b = batches.rbegin(); b != batches.rend(); ++b)
        for (auto g = b->graphics.rbegin(); g != b->graphics.rend(); ++g)
            if ((*g)->raycastTarget &&
                inside(worldCornersOf((*g)->object(), uiRectOf((*g)->object())), p))
                return *g;
    return nullptr;
}

// Enabled and interactable are not considered, so a switched-off button still ends the search and
// the press does not pass to one further up. press() and release() check those states themselves.
SceneObject* UiSystem::pressHandler(const Graphic& hit) {
    for (SceneObject* o = &hit.object(); o; o = o->parent())
        if (o->find<Button>() || o->find<EventRelay>()) return o;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

void UiSystem::sceneLoaded(const std::string&) {
    layoutCanvases();
}

void UiSystem::invokeAll(std::vector<Binding> bindings) {
    // A copy: a binding may change the list it came from.
    for (const Binding& b : bindings)
        b.invoke(engine());
}

void UiSystem::dispatchUiEvents() {
    // Hit tests use the canvases' world transforms, so these must follow the camera before any
    // event is handled.
    layoutCanvases();
    const InputSystem* input = engine().findModule<InputSystem>();
    if (!input) return;
    const Vec2 at = input->pointerPosition();
    // A forced release and a new press may share a frame: the old press ends first.
    if (input->pointerReleased()) release(at, input->releaseCancelled());
    // A press takes precedence over holding, so the frame of the press sends no drag.
    if (input->pointerPressed())
        press(at);
    else if (input->pointerHeld())
        drag(at);
}

void UiSystem::press(Vec2 screen) {
    pressOnUi_ = false;
    Graphic* hit = hitTest(screen);
    // No graphic was hit, so the selection is dropped and the world gets the press.
    if (!hit) {
        selection_ = nullptr;
        pressWorld(screen);
        return;
    }
    pressOnUi_ = true;
    // Cleared first, so a press on a plain picture or an ignored button leaves nothing selected.
    selection_ = nullptr;
    // The search for a draggable runs up to the root before buttons are considered, so a draggable
    // panel takes the press even from a button inside it. A disabled one is passed over and the
    // search goes on above it.
    for (SceneObject* o = &hit->object(); o; o = o->parent()) {
        Draggable* d = o->find<Draggable>();
        if (!d || !d->isActiveAndEnabled()) continue;
        selection_ = o;
        dragged_ = o;
        deliver(*o, &Script::onPointerDown, "onPointerDown", screen);
        return;
    }
    SceneObject* handler = pressHandler(*hit);
    if (!handler) return;  // a blocking picture: the press stops here
    Button* button = handler->find<Button>();
    EventRelay* relay = handler->find<EventRelay>();
    if (relay && !relay->isActiveAndEnabled()) return;  // its button ignores presses
    // State is stored before the relay's methods run, so they already see the button pressed and
    // selected. A non-interactable button skips this block, but an enabled relay beside it still
    // fires.
    if (button && button->isActiveAndEnabled() && button->interactable) {
        selection_ = handler;
        pressedButton_ = button;
        button->pressed_ = true;
    }
    if (relay) {
        pressedRelay_ = relay;
        invokeAll(relay->onPress);
    }
}

// Ends the press in a fixed order: relay, click, world object, dragged element, then the
// remembered state. A cancelled release still sends onRelease and onPointerUp, but neither clicks
// nor drops.
void UiSystem::release(Vec2 screen, bool cancelled) {
    Button* button = pressedButton_.get();
    if (button) button->pressed_ = false;
    if (EventRelay* relay = pressedRelay_.get(); relay && relay->isActiveAndEnabled())
        invokeAll(relay->onRelease);
    // The relay's methods may have changed the button; look again.
    button = pressedButton_.get();
    // Checked again because the button may have been switched off since the press.
    if (!cancelled && button && button->isActiveAndEnabled() && button->interactable) {
        Graphic* hit = hitTest(screen);
        // Comparing handlers rather than graphics lets a release over any part of the button
        // count, such as a label below it.
        if (hit && pressHandler(*hit) == &button->object()) invokeAll(button->onClick);
    }
    if (SceneObject* o = worldPressed_.get())
        deliver(*o, &Script::onPointerUp, "onPointerUp", screen);
    if (SceneObject* o = dragged_.get()) {
        // The target hears first, so that a finished job is in place when the element's own
        // release decides whether to go back.
        if (!cancelled) drop(*o, screen);
        // Fetched again, as onDrop may have destroyed the element.
        if ((o = dragged_.get())) deliver(*o, &Script::onPointerUp, "onPointerUp", screen);
    }
    // Cleared before a new press in the same frame is handled, so that press cannot inherit old
    // targets.
    dragged_ = nullptr;
    pressedButton_ = nullptr;
    pressedRelay_ = nullptr;
    worldPressed_ = nullptr;
    pressOnUi_ = false;
}

void UiSystem::drag(Vec2 screen) {
    if (SceneObject* o = worldPressed_.get())
        deliver(*o, &Script::onPointerDrag, "onPointerDrag", screen);
    if (SceneObject* o = dragged_.get())
        deliver(*o, &Script::onPointerDrag, "onPointerDrag", screen);
}

// Each picker offers at most one hit and the smallest distance wins; on a tie the earlier picker
// keeps it. With `except` given, hits on that object or below it are passed over, so a dragged
// element cannot be its own target.
SceneObject* UiSystem::pickWorld(Vec2 screen, const SceneObject* except) {
    std::optional<PickHit> best;
    for (PointerPicker* picker : engine().modulesImplementing<PointerPicker>()) {
        std::optional<PickHit> hit = picker->pickAt(screen);
        if (!hit || !hit->object || (best && hit->distance >= best->distance)) continue;
        if (except && (hit->object == except || hit->object->isChildOf(*except))) continue;
        best = hit;
    }
    return best ? best->object : nullptr;
}

void UiSystem::drop(SceneObject& dragged, Vec2 screen) {
    SceneObject* target = pickWorld(screen, &dragged);
    if (!target) return;
    const PointerEvent event{screen, screenToWorld(engine(), screen)};
    Ref<SceneObject> element(&dragged);
    for (Script* s : target->findAll<Script>()) {
        Ref<Component> alive(s);
        // A previous script's onDrop may have destroyed the dragged element, and the remaining
        // scripts must not be handed a dead one.
        if (!element) return;
        if (alive && s->isActiveAndEnabled())
            engine().guard(*s, "onDrop", [&] { s->onDrop(*element, event); });
    }
}

void UiSystem::pressWorld(Vec2 screen) {
    SceneObject* hit = pickWorld(screen, nullptr);
    if (!hit) return;
    // Remembered before the scripts hear of it, so drags and the release reach this object even
    // after the pointer has left it.
    worldPressed_ = hit;
    deliver(*hit, &Script::onPointerDown, "onPointerDown", screen);
}

// The event is built once, so the object's scripts all get the same screen and world point.
// Activity is checked just before each call, so a script switched off by an earlier one is
// skipped.
void UiSystem::deliver(SceneObject& o, void (Script::*hook)(const PointerEvent&), const char* name,
                       Vec2 screen) {
    const PointerEvent event{screen, screenToWorld(engine(), screen)};
    for (Script* s : o.findAll<Script>()) {
        Ref<Component> alive(s);
        if (alive && s->isActiveAndEnabled()) engine().guard(*s, name, [&] { (s->*hook)(event); });
    }
}

}  // namespace engine
