// A small UI world for tests: input, UI and tween modules, a main camera at the origin, a root
// canvas, builders for images and buttons, a probe script for bindings and a fake collider picker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/picking.h"
#include "engine/core/script.h"
#include "engine/input/input_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_system.h"

namespace engine::testing {

/// Notes the bound calls and pointer hooks it receives, with the frame: "Clicked@2".
class UiProbe : public Script {
public:
    static inline std::vector<std::string>* journal = nullptr;
    std::string label = "probe";
    std::function<void()> onClicked;

    static void describe(ScriptType<UiProbe>& t) {
        t.method("Clicked", &UiProbe::Clicked)
            .method("Pressed", &UiProbe::Pressed)
            .method("Released", &UiProbe::Released);
    }
    void Clicked() {
        note("Clicked");
        if (onClicked) onClicked();
    }
    void Pressed() { note("Pressed"); }
    void Released() { note("Released"); }

    void onPointerDown(const PointerEvent& e) override {
        note("down");
        lastWorld = e.worldPosition;
    }
    void onPointerDrag(const PointerEvent& e) override {
        note("drag");
        lastWorld = e.worldPosition;
    }
    void onPointerUp(const PointerEvent&) override { note("up"); }

    Vec3 lastWorld{};

private:
    void note(const std::string& what) {
        if (journal)
            journal->push_back(label + "." + what + "@" + std::to_string(time().frameCount()));
    }
};

/// Answers pointer picks from screen-space boxes, nearest first.
class FakePicker : public Module, public PointerPicker {
public:
    struct Box {
        SceneObject* object;
        Vec2 min, max;
        float distance;
    };
    std::vector<Box> boxes;

    explicit FakePicker(Engine& e) : Module(e) {}
    std::optional<PickHit> pickAt(Vec2 p) override {
        std::optional<PickHit> best;
        for (const Box& b : boxes)
            if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y &&
                (!best || b.distance < best->distance))
                best = PickHit{b.object, nullptr, {}, b.distance};
        return best;
    }
};

struct UiWorld {
    Engine e;
    InputSystem& input = e.addModule<InputSystem>();
    UiSystem& ui = e.addModule<UiSystem>();
    TweenSystem& tweens = e.addModule<TweenSystem>();
    ScriptedInput& pointer = *input.scripted();
    std::vector<std::string> journal;
    SceneObject& camera = e.createObject("Main Camera");
    SceneObject& canvas = e.createObject("Canvas");

    UiWorld() {
        e.log().setEcho(false);
        registerUiTypes();
        registerType<UiProbe>();
        UiProbe::journal = &journal;
        camera.setTag("MainCamera");
        camera.add<Camera>();
        camera.transform().setPosition({0, 0, -10});
        canvas.add<Canvas>();
        canvas.add<RectTransform>();
        ui.layoutCanvases();
    }
    ~UiWorld() { UiProbe::journal = nullptr; }

    /// An image of `size` reference pixels centred on `at` (reference pixels from the middle of
    /// its parent).
    SceneObject& image(const std::string& name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = e.createObject(name, parent ? parent : &canvas);
        auto& r = o.add<RectTransform>();
        r.sizeDelta = size;
        r.setAnchoredPosition({at.x, at.y, 0});
        o.add<Image>();
        return o;
    }
    /// An image with a button whose click calls `probe`'s Clicked.
    Button& button(const std::string& name, Vec2 at, Vec2 size, UiProbe& probe,
                   SceneObject* parent = nullptr) {
        SceneObject& o = image(name, at, size, parent);
        auto& b = o.add<Button>();
        b.onClick.push_back({probe.object(), "UiProbe", "Clicked", {}});
        return b;
    }
    EventRelay& relay(SceneObject& o, UiProbe& probe) {
        auto& r = o.add<EventRelay>();
        r.onPress.push_back({probe.object(), "UiProbe", "Pressed", {}});
        r.onRelease.push_back({probe.object(), "UiProbe", "Released", {}});
        return r;
    }
    UiProbe& probe(const std::string& label) {
        auto& p = e.createObject(label).add<UiProbe>();
        p.label = label;
        return p;
    }
    /// Screen point of a canvas-relative reference-pixel point (the camera sits on the origin).
    static Vec2 screen(Vec2 canvasPoint) { return {960 + canvasPoint.x, 540 + canvasPoint.y}; }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }
    std::string selectionName() const {
        SceneObject* s = ui.selection();
        return s ? s->name() : "(none)";
    }
};

}  // namespace engine::testing
