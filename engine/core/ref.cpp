#include "engine/core/ref.h"

namespace engine {

constinit detail::HandleSlots detail::handleSlots{};

namespace {

using Slot = detail::HandleSlot;

// Main thread only, like everything that touches scene objects.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out, so index 0 means "none"
    std::vector<std::uint32_t> free;
};

HandleTable& table() {
    // Never destroyed: objects may outlive static destruction order at exit.
    static HandleTable* t = new HandleTable;
    return *t;
}

}  // namespace

Trackable::Trackable() {
    HandleTable& t = table();
    if (!t.free.empty()) {
        index_ = t.free.back();
        t.free.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
        detail::handleSlots = {t.slots.data(), static_cast<std::uint32_t>(t.slots.size())};
    }
    Slot& s = t.slots[index_];
    s.used = true;
    generation_ = s.generation;
}

Trackable::~Trackable() {
    HandleTable& t = table();
    Slot& s = t.slots[index_];
    s.used = false;
    ++s.generation;
    t.free.push_back(index_);
}

}  // namespace engine
