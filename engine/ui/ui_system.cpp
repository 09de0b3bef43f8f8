#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/camera.h"
#include "engine/core/component_cast.h"
#include "engine/core/picking.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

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
    const float area = cross2(q[0], q[1], q[2].xy()) + cross2(q[0], q[2], q[3].xy());
    return area != 0 && !(anyPositive && anyNegative);
}

// The rectangle an image draws in, before any fill: its element's, fitted to the sprite's aspect
// ratio when asked.
UiRect drawnRect(const Graphic& g) {
    UiRect r = uiRectOf(g.object());
    const auto* image = exactly<Image>(g);
    if (!image || !image->preserveAspect || !image->sprite) return r;
    const float sw = image->sprite->widthPx, sh = image->sprite->heightPx;
    if (!(sw > 0 && sh > 0 && r.size.x != 0 && r.size.y != 0)) return r;
    const float spriteAspect = sw / sh;
    const float rectAspect = r.size.x / r.size.y;
    Vec2 fitted = r.size;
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

UiSystem::UiSystem(Engine& engine) : Module(engine) {}
UiSystem::~UiSystem() = default;

// ---------------------------------------------------------------------------------------------
// Layout and order

void UiSystem::layoutCanvases() {
    const Camera* cam = Camera::main(engine());
    const Vec3 at = cam ? cam->object().transform().position() : Vec3{};
    const float unitsPerPixel = cam ? cam->unitsPerPixel() : 2 * 5.4f / kReferenceHeight;
    engine().forEachObject(
        [&](SceneObject& o) {
            const Canvas* c = findExactly<Canvas>(o);
            if (!c || !c->enabled() || !c->isRoot()) return;
            Transform& t = o.transform();
            t.setPosition({at.x, at.y, 0});
            t.setEulerAngles({0, 0, 0});
            Vec3 parent = o.parent() ? o.parent()->transform().lossyScale() : Vec3{1, 1, 1};
            auto over = [&](float p) { return p != 0 ? unitsPerPixel / p : unitsPerPixel; };
            t.setLocalScale({over(parent.x), over(parent.y), over(parent.z)});
        },
        false);
}

std::vector<UiSystem::Batch> UiSystem::collect() const {
    std::vector<Batch> batches;
    std::function<void(SceneObject&, std::optional<std::size_t>)> walk =
        [&](SceneObject& o, std::optional<std::size_t> batch) {
            if (o.markedForDestroy() || !o.activeInHierarchy()) return;
            if (const Canvas* c = findExactly<Canvas>(o)) {
                if (!c->enabled()) return;  // a switched-off canvas hides all it holds
                batches.push_back({c, c->sortingOrder, {}});
                batch = batches.size() - 1;
            }
            if (batch)
                for (const auto& c : o.components()) {
                    // The UI's graphics are images and texts.
                    const Graphic* g = exactly<Image>(*c);
                    if (!g) g = exactly<Text>(*c);
                    if (g && g->enabled() && !c->markedForDestroy())
                        batches[*batch].graphics.push_back(const_cast<Graphic*>(g));
                }
            for (SceneObject* child : o.children())
                walk(*child, batch);
        };
    for (SceneObject* root : engine().roots())
        walk(*root, std::nullopt);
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
            item.size = uiRectOf(g->object()).size;
            item.color = g->color;
            if (const Button* button = findExactly<Button>(g->object()))
                item.color = times(item.color, button->tint());
            UiRect r = drawnRect(*g);
            if (item.image && item.image->fillMethod != FillMethod::None) {
                const float fill = std::clamp(item.image->fillAmount, 0.0f, 1.0f);
                const bool fromFar = item.image->fillOrigin == 1;
                if (item.image->fillMethod == FillMethod::Horizontal) {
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
    layoutCanvases();
    const InputSystem* input = engine().findModule<InputSystem>();
    if (!input) return;
    const Vec2 at = input->pointerPosition();
    // A forced release and a new press may share a frame: the old press ends first.
    if (input->pointerReleased()) release(at, input->releaseCancelled());
    if (input->pointerPressed())
        press(at);
    else if (input->pointerHeld())
        drag(at);
}

void UiSystem::press(Vec2 screen) {
    pressOnUi_ = false;
    Graphic* hit = hitTest(screen);
    if (!hit) {
        selection_ = nullptr;
        pressWorld(screen);
        return;
    }
    pressOnUi_ = true;
    selection_ = nullptr;
    SceneObject* handler = pressHandler(*hit);
    if (!handler) return;  // a blocking picture: the press stops here
    Button* button = handler->find<Button>();
    EventRelay* relay = handler->find<EventRelay>();
    if (relay && !relay->isActiveAndEnabled()) return;  // its button ignores presses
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

void UiSystem::release(Vec2 screen, bool cancelled) {
    Button* button = pressedButton_.get();
    if (button) button->pressed_ = false;
    if (EventRelay* relay = pressedRelay_.get(); relay && relay->isActiveAndEnabled())
        invokeAll(relay->onRelease);
    // The relay's methods may have changed the button; look again.
    button = pressedButton_.get();
    if (!cancelled && button && button->isActiveAndEnabled() && button->interactable) {
        Graphic* hit = hitTest(screen);
        if (hit && pressHandler(*hit) == &button->object()) invokeAll(button->onClick);
    }
    if (SceneObject* o = worldPressed_.get())
        deliver(*o, &Script::onPointerUp, "onPointerUp", screen);
    pressedButton_ = nullptr;
    pressedRelay_ = nullptr;
    worldPressed_ = nullptr;
    pressOnUi_ = false;
}

void UiSystem::drag(Vec2 screen) {
    if (SceneObject* o = worldPressed_.get())
        deliver(*o, &Script::onPointerDrag, "onPointerDrag", screen);
}

void UiSystem::pressWorld(Vec2 screen) {
    std::optional<PickHit> best;
    for (PointerPicker* picker : engine().modulesImplementing<PointerPicker>()) {
        std::optional<PickHit> hit = picker->pickAt(screen);
        if (hit && hit->object && (!best || hit->distance < best->distance)) best = hit;
    }
    if (!best) return;
    worldPressed_ = best->object;
    deliver(*best->object, &Script::onPointerDown, "onPointerDown", screen);
}

void UiSystem::deliver(SceneObject& o, void (Script::*hook)(const PointerEvent&), const char* name,
                       Vec2 screen) {
    const PointerEvent event{screen, screenToWorld(engine(), screen)};
    for (Script* s : o.findAll<Script>()) {
        Ref<Component> alive(s);
        if (alive && s->isActiveAndEnabled()) engine().guard(*s, name, [&] { (s->*hook)(event); });
    }
}

}  // namespace engine
