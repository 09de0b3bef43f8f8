/*
 * Decides once per frame what the pointer does to the held tool, and runs the idle hint as a timer
 * beside it. No state is kept here: the held tool, its pick-up position, the hint target and the
 * counter come in by reference and live in the caller. A scene therefore passes the same variables
 * each frame and acts on the result.
 */
#include "game/effects/tool_drag.h"

#include <algorithm>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/effects/indicator_manager.h"
#include "game/services.h"

namespace game {

namespace {

// Serves both step overloads: a null grabOffset eases the tool with follow, any other fixes it
// with stick. The press is tested before the hold, so the tool does not move on its pick-up frame.
ToolDrag::Frame dragStep(const engine::Component& owner, engine::Ref<engine::SceneObject>& held,
                         engine::Vec3& pickedUpAt, engine::Vec3* grabOffset) {
    const engine::InputSystem& in = input(owner);
    if (in.pointerPressed()) {
        engine::SceneObject* selected = ui(owner).selection();
        if (!selected || selected->tag() != ToolDrag::kTag) return {};
        held = selected;
        pickedUpAt = selected->transform().position();
        // With the tool at x = 5 and the press at x = 4.5 the offset is 0.5; a pointer later at x
        // = 7 puts the tool at 7.5.
        if (grabOffset) {
            *grabOffset = pickedUpAt - in.pointerWorldPoint();
            grabOffset->z = 0;
        }
        selected->get<engine::Canvas>().sortingOrder = ToolDrag::kHeldOrder;
        return {ToolDrag::Event::PickedUp, selected};
    }
    if (in.pointerHeld()) {
        engine::SceneObject* tool = held.get();
        if (!tool) return {};
        if (grabOffset)
            ToolDrag::stick(owner, *tool, *grabOffset);
        else
            ToolDrag::follow(owner, *tool, owner.engine().clock().deltaTime());
        return {ToolDrag::Event::Followed, tool};
    }
    if (in.pointerReleased()) {
        engine::SceneObject* tool = held.get();
        if (!tool) return {};
        tool->get<engine::Canvas>().sortingOrder = ToolDrag::kPutBackOrder;
        tool->transform().setPosition(pickedUpAt);
        // The returned frame still carries the tool, so the scene can use it after held is
        // cleared.
        held = nullptr;
        return {ToolDrag::Event::PutBack, tool};
    }
    return {};
}

}  // namespace

ToolDrag::Frame ToolDrag::step(const engine::Component& owner,
                               engine::Ref<engine::SceneObject>& held, engine::Vec3& pickedUpAt) {
    return dragStep(owner, held, pickedUpAt, nullptr);
}

ToolDrag::Frame ToolDrag::step(const engine::Component& owner,
                               engine::Ref<engine::SceneObject>& held, engine::Vec3& pickedUpAt,
                               engine::Vec3& grabOffset) {
    return dragStep(owner, held, pickedUpAt, &grabOffset);
}

void ToolDrag::stick(const engine::Component& owner, engine::SceneObject& tool,
                     engine::Vec3 grabOffset) {
    engine::Vec3 goal = input(owner).pointerWorldPoint() + grabOffset;
    goal.z = tool.transform().position().z;
    tool.transform().setPosition(goal);
}

void ToolDrag::follow(const engine::Component& owner, engine::SceneObject& tool,
                      float frameSeconds) {
    const engine::Vec3 from = tool.transform().position();
    engine::Vec3 goal = input(owner).pointerWorldPoint();
    goal.z = from.z;
    // A 0.02 s frame gives 0.2, a fifth of the remaining gap; a 0.25 s frame gives 2.5, capped to
    // 1, which lands on the pointer instead of past it.
    const float t = std::min(frameSeconds * kFollowRate, 1.0f);
    tool.transform().setPosition(engine::lerp(from, goal, t));
}

bool IdleHint::tick(const engine::Ref<engine::SceneObject>& target, float& counter,
                    float frameSeconds) {
    engine::SceneObject* t = target.get();
    if (!t) {
        counter = 0;
        return false;
    }
    counter += frameSeconds;
    // True from 3 up to, but not including, 4. After that the counter grows on and nothing here
    // switches the hint off until clear, or aim with another target.
    if (counter < kIdleSeconds || counter >= kIdleSeconds + 1) return false;
    t->get<IndicatorManager>().setEnabled(true);
    return true;
}

void IdleHint::clear(engine::Ref<engine::SceneObject>& target) {
    if (engine::SceneObject* t = target.get()) t->get<IndicatorManager>().setEnabled(false);
    target = nullptr;
}

// The counter is not touched here or in clear; it returns to 0 when tick runs without a target, as
// it can between a pick-up and a put-back.
void IdleHint::aim(engine::Ref<engine::SceneObject>& target, engine::SceneObject* next) {
    // A target that is replaced stops pointing: only one hint shows at a time.
    if (engine::SceneObject* old = target.get(); old && old != next)
        if (auto* hint = old->find<IndicatorManager>()) hint->setEnabled(false);
    target = next;
}

}  // namespace game
