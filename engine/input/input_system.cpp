#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/camera.h"

namespace engine {

Vec3 screenToWorld(const Engine& engine, Vec2 screen) {
    if (const Camera* c = Camera::main(engine))
        return c->screenToWorldPoint({screen.x, screen.y, 0});
    // 10.8 units over a height of 1080 pixels gives 0.01 a pixel, so (1160, 540) becomes (2, 0,
    // 0).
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
    // Refuses before touching any state, so a focus loss that follows a press in the same frame
    // can be retried whole in the next.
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

namespace {

// Presses and releases are ordered per pointer, and for the back key on a channel of its own that
// no pointer id reaches.
constexpr int kBackChannel = -1'000'000'000;

int channelOf(const InputEvent& e) {
    return e.type == InputEvent::Type::BackDown || e.type == InputEvent::Type::BackUp ? kBackChannel
                                                                                      : e.pointer;
}

}  // namespace

// What waits for the frame is cut down to what can still matter, so that no burst of input
// (a child drumming on the screen, a stuck device) can make the game fall behind. Presses of
// the pointers still waiting from earlier frames are dropped once a new pointer press comes in
// (those of the back key once a new back press does); for each pointer and the back key, of the
// rest only the last two presses and what follows them are kept (two taps between two frames still
// count twice); the release of a press already held always stays. A move is kept only where the
// next event of its pointer is not a later move. What is kept keeps its order, so a press and its
// release in one frame are still a tap.
void InputSystem::compact(std::vector<InputEvent>& events, std::size_t firstNew) const {
    using T = InputEvent::Type;
    constexpr int kPressesKept = 2;
    auto isEdge = [](const InputEvent& e) {
        return e.type == T::PointerDown || e.type == T::PointerUp || e.type == T::BackDown ||
               e.type == T::BackUp;
    };
    auto isPress = [](const InputEvent& e) {
        return e.type == T::PointerDown || e.type == T::BackDown;
    };
    auto heldNow = [this](int c) {
        if (c == kBackChannel) return backHeld_;
        return (hasPrimary_ && primary_ == c) || ignored(c) ||
               std::any_of(down_.begin(), down_.end(),
                           [c](const Touch& t) { return t.pointer == c; });
    };
    const std::size_t n = events.size();
    std::vector<bool> keep(n, true);
    // A new press of any pointer makes the presses of every pointer still waiting stale.
    bool newPointerPress = false;
    for (std::size_t i = firstNew; i < n; ++i)
        newPointerPress = newPointerPress || events[i].type == T::PointerDown;
    struct Seen {
        int channel;
        int presses = 0;        // presses met so far, walking back from the end
        bool newPress = false;  // a press of its own among the new events
        std::size_t first = 0;  // index of its earliest press or release
    };
    std::vector<Seen> seen;
    for (std::size_t i = n; i-- > 0;) {
        if (!isEdge(events[i])) continue;
        const int c = channelOf(events[i]);
        auto it =
            std::find_if(seen.begin(), seen.end(), [c](const Seen& s) { return s.channel == c; });
        if (it == seen.end()) it = seen.insert(seen.end(), Seen{c});
        const bool stale = i < firstNew && (c == kBackChannel ? it->newPress : newPointerPress);
        if (it->presses >= kPressesKept || stale) keep[i] = false;
        if (isPress(events[i])) {
            ++it->presses;
            if (i >= firstNew) it->newPress = true;
        }
        it->first = i;
    }
    for (const Seen& s : seen)
        if (!isPress(events[s.first]) && heldNow(s.channel)) keep[s.first] = true;
    // Moves: only the last of a run of one pointer's moves; focus losses one in a row.
    bool focusAfter = false;
    std::vector<int> movedAfter;  // pointers whose next kept event is a move
    for (std::size_t i = n; i-- > 0;) {
        const InputEvent& e = events[i];
        if (e.type == T::FocusLost) {
            if (focusAfter) keep[i] = false;
            focusAfter = true;
            continue;
        }
        if (!keep[i]) continue;
        focusAfter = false;
        if (e.type == T::BackDown || e.type == T::BackUp) continue;
        const auto moved = std::find(movedAfter.begin(), movedAfter.end(), e.pointer);
        if (e.type == T::PointerMove) {
            if (moved != movedAfter.end())
                keep[i] = false;
            else
                movedAfter.push_back(e.pointer);
        } else if (moved != movedAfter.end()) {
            movedAfter.erase(moved);
        }
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) events[out++] = events[i];
    events.resize(out);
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
    const std::size_t firstNew = events.size();
    source_->poll(events);
    compact(events, firstNew);
    // An event that must wait for the next frame holds back what follows it of its own pointer
    // (or of the back key), in order; the others go on. A focus loss that waits holds back all.
    using T = InputEvent::Type;
    std::vector<int> held;
    bool allHeld = false;
    for (const InputEvent& e : events) {
        const bool waits =
            allHeld || (e.type != T::FocusLost &&
                        std::find(held.begin(), held.end(), channelOf(e)) != held.end());
        if (!waits && apply(e)) continue;
        deferred_.push_back(e);
        if (e.type == T::FocusLost)
            allHeld = true;
        else if (!waits)
            held.push_back(channelOf(e));
    }
}

}  // namespace engine
