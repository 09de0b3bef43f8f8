#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/camera.h"

namespace engine {

Vec3 screenToWorld(const Engine& engine, Vec2 screen) {
    if (const Camera* c = Camera::main(engine))
        return c->screenToWorldPoint({screen.x, screen.y, 0});
    constexpr float kUnitsPerPixel = 2 * 5.4f / kReferenceHeight;
    return {(screen.x - kReferenceWidth / 2) * kUnitsPerPixel,
            (screen.y - kReferenceHeight / 2) * kUnitsPerPixel, 0};
}

InputSystem::InputSystem(Engine& engine)
    : Module(engine), source_(std::make_unique<ScriptedInput>()) {}

InputSystem::~InputSystem() = default;

bool InputSystem::ignored(int pointer) const {
    return std::find(ignored_.begin(), ignored_.end(), pointer) != ignored_.end();
}

InputSystem::Touch* InputSystem::downEntry(int pointer) {
    for (Touch& t : down_)
        if (t.pointer == pointer) return &t;
    return nullptr;
}

void InputSystem::removeDown(int pointer) {
    std::erase_if(down_, [&](const Touch& t) { return t.pointer == pointer; });
}

void InputSystem::setMultiTouch(bool enabled) {
    multiTouch_ = enabled;
    if (enabled) return;
    // The fingers beyond the first stop counting until they lift.
    for (const Touch& t : down_)
        if (!hasPrimary_ || t.pointer != primary_) ignored_.push_back(t.pointer);
    std::erase_if(down_, [&](const Touch& t) { return !hasPrimary_ || t.pointer != primary_; });
}

bool InputSystem::releaseAll() {
    if ((hasPrimary_ && primaryChanged_) || (backHeld_ && backChanged_)) return false;
    if (hasPrimary_) {
        hasPrimary_ = false;
        held_ = false;
        released_ = true;
        cancelled_ = true;
        primaryChanged_ = true;
    }
    // Fingers still on the glass (or a button still down) count again only after they lift.
    for (const Touch& t : down_)
        ignored_.push_back(t.pointer);
    down_.clear();
    if (backHeld_) {
        backHeld_ = false;
        backReleased_ = true;
        backChanged_ = true;
    }
    return true;
}

bool InputSystem::apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::PointerDown:
            if (ignored(e.pointer)) std::erase(ignored_, e.pointer);  // a fresh press after all
            if (downEntry(e.pointer)) return true;                    // already down
            if (!hasPrimary_) {
                if (primaryChanged_) return false;  // released this frame: press in the next
                hasPrimary_ = true;
                primary_ = e.pointer;
                held_ = pressed_ = primaryChanged_ = true;
                position_ = e.position;
                down_.insert(down_.begin(), {e.pointer, e.position});
            } else if (multiTouch_) {
                down_.push_back({e.pointer, e.position});
            } else {
                ignored_.push_back(e.pointer);
            }
            return true;
        case T::PointerMove:
            if (ignored(e.pointer)) return true;
            if (Touch* t = downEntry(e.pointer)) t->position = e.position;
            if ((hasPrimary_ && e.pointer == primary_) ||
                (!hasPrimary_ && e.pointer == kMousePointer))
                position_ = e.position;
            return true;
        case T::PointerUp:
            if (ignored(e.pointer)) {
                std::erase(ignored_, e.pointer);
                return true;
            }
            if (hasPrimary_ && e.pointer == primary_) {
                if (primaryChanged_) return false;  // pressed this frame: release in the next
                hasPrimary_ = false;
                held_ = false;
                released_ = primaryChanged_ = true;
                position_ = e.position;
            }
            removeDown(e.pointer);
            return true;
        case T::BackDown:
            if (backHeld_) return true;
            if (backChanged_) return false;
            if (covering_ && covering_()) {
                if (coverBack_) coverBack_();
                return true;
            }
            backHeld_ = backPressed_ = backChanged_ = true;
            return true;
        case T::BackUp:
            if (!backHeld_) return true;
            if (backChanged_) return false;
            backHeld_ = false;
            backReleased_ = backChanged_ = true;
            return true;
        case T::FocusLost:
            return releaseAll();
    }
    return true;
}

void InputSystem::readInput() {
    pressed_ = released_ = cancelled_ = primaryChanged_ = false;
    backPressed_ = backReleased_ = backChanged_ = false;
    if (forcePending_) {
        forcePending_ = false;
        releaseAll();
    }
    std::vector<InputEvent> events;
    events.swap(deferred_);
    source_->poll(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (apply(events[i])) continue;
        // Keep the order: this event and everything after it wait for the next frame.
        deferred_.assign(events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
        break;
    }
}

}  // namespace engine
