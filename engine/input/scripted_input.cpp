/*
 * Queues scripted events until the next poll and remembers each pointer's last place, which
 * outlives the poll.
 */
#include "engine/input/scripted_input.h"

namespace engine {

void ScriptedInput::push(InputEvent::Type type, Vec2 at, int pointer) {
    queue_.push_back({type, pointer, at});
    // Back-key and focus events carry a placeholder position with pointer 0, so they must not
    // overwrite the mouse's place.
    if (type == InputEvent::Type::PointerDown || type == InputEvent::Type::PointerMove ||
        type == InputEvent::Type::PointerUp) {
        for (auto& [id, p] : last_)
            if (id == pointer) {
                p = at;
                return;
            }
        last_.emplace_back(pointer, at);
    }
}

void ScriptedInput::release(int pointer) {
    Vec2 at{};
    for (auto& [id, p] : last_)
        if (id == pointer) at = p;
    releaseAt(at, pointer);
}

void ScriptedInput::poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

}  // namespace engine
