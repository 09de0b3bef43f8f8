/*
 * Drags a tagged tool with the pointer and turns on a pointing hint for a target left idle.
 * ToolDrag::step turns press, hold and release into pick-up, follow and put-back, one event per
 * call. Both helpers keep their state in the caller's variables, which must therefore last from
 * one call to the next.
 */
#include "game/effects/tool_drag.h"

#include <algorithm>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/effects/indicator_manager.h"
#include "game/services.h"

namespace game {

ToolDrag::Frame ToolDrag::step(const engine::Component& owner,
                               engine::Ref<engine::SceneObject>& held, engine::Vec3& pickedUpAt) {
    const engine::InputSystem& in = input(owner);
    if (in.pointerPressed()) {
        engine::SceneObject* selected = ui(owner).selection();
        if (!selected || selected->tag() != kTag) return {};
        held = selected;
        pickedUpAt = selected->transform().position();
        selected->get<engine::Canvas>().sortingOrder = kHeldOrder;
        return {Event::PickedUp, selected};
    }
    if (in.pointerHeld()) {
        engine::SceneObject* tool = held.get();
        // Empty when the press missed a tool, or when the tool has gone during the drag.
        if (!tool) return {};
        follow(owner, *tool, owner.engine().clock().deltaTime());
        return {Event::Followed, tool};
    }
    if (in.pointerReleased()) {
        engine::SceneObject* tool = held.get();
        if (!tool) return {};
        tool->get<engine::Canvas>().sortingOrder = kPutBackOrder;
        tool->transform().setPosition(pickedUpAt);
        held = nullptr;
        return {Event::PutBack, tool};
    }
    return {};
}

void ToolDrag::follow(const engine::Component& owner, engine::SceneObject& tool,
                      float frameSeconds) {
    const engine::Vec3 from = tool.transform().position();
    engine::Vec3 goal = input(owner).pointerWorldPoint();
    // Keeps the tool at its own depth; only x and y follow the pointer.
    goal.z = from.z;
    // The cap matters on a long frame: a product of 1.4 would carry the tool past the pointer,
    // while 1 lands exactly on it.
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
    // True on each call within this one-second window. Past it the counter keeps growing, so the
    // hint is not enabled again until the counter is reset.
    if (counter < kIdleSeconds || counter >= kIdleSeconds + 1) return false;
    t->get<IndicatorManager>().setEnabled(true);
    return true;
}

void IdleHint::clear(engine::Ref<engine::SceneObject>& target) {
    if (engine::SceneObject* t = target.get()) t->get<IndicatorManager>().setEnabled(false);
    // With no target, the next tick sets the counter back to 0.
    target = nullptr;
}

void IdleHint::aim(engine::Ref<engine::SceneObject>& target, engine::SceneObject* next) {
    // A target that is replaced stops pointing: only one hint shows at a time.
    if (engine::SceneObject* old = target.get(); old && old != next)
        if (auto* hint = old->find<IndicatorManager>()) hint->setEnabled(false);
    // The counter is out of reach here, so idle time already counted carries over to the new
    // target unless the caller resets it.
    target = next;
}

}  // namespace game
