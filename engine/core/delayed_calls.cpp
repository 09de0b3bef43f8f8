/*
 * Keeps delayed calls in a heap with the earliest due time at the front, ties broken by scheduling
 * order. runDue moves the due entries into a second list before invoking them, so methods may
 * schedule or cancel while the batch runs. Cancelling only clears an entry's method pointer; the
 * entry itself goes later, in runDue or dropDead.
 */
#include "engine/core/delayed_calls.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void DelayedCalls::schedule(Component& owner, const MethodInfo& method, float seconds) {
    double due = engine_.clock().time() + static_cast<double>(seconds < 0 ? 0 : seconds);
    heap_.push_back({due, nextOrder_++, Ref<Component>(owner), &method});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void DelayedCalls::cancel(const Component& owner, std::string_view method) {
    for (auto* list : {&heap_, &due_})
        for (auto& e : *list)
            if (e.method && e.owner.get() == &owner && e.method->name == method) e.method = nullptr;
}

void DelayedCalls::cancelAll(const Component& owner) {
    for (auto* list : {&heap_, &due_})
        for (auto& e : *list)
            if (e.owner.get() == &owner) e.method = nullptr;
}

// Looks at the heap alone, so a call in the batch now running no longer counts as pending.
bool DelayedCalls::pending(const Component& owner, std::string_view method) const {
    for (const auto& e : heap_)
        if (e.method && e.owner.get() == &owner && e.method->name == method) return true;
    return false;
}

void DelayedCalls::runDue() {
    const double now = engine_.clock().time() + Clock::kEpsilon;
    // Take every due call first: calls scheduled while these run wait for a later frame.
    due_.clear();
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        due_.push_back(std::move(heap_.back()));
        heap_.pop_back();
    }
    for (std::size_t i = 0; i < due_.size(); ++i) {
        // A call cancelled by an earlier call of this batch is skipped too.
        Entry& e = due_[i];
        if (!e.method) continue;
        Component* c = e.owner.get();
        if (!c || c->object().markedForDestroy()) continue;
        // Copied because the method may cancel itself, which nulls the entry's pointer while the
        // call is still running.
        const MethodInfo* m = e.method;
        engine_.guard(*c, m->name, [&] { m->invoke(*c, MethodArg{}); });
    }
    due_.clear();
}

void DelayedCalls::dropDead() {
    auto dead = [](const Entry& e) { return !e.method || !e.owner.valid(); };
    heap_.erase(std::remove_if(heap_.begin(), heap_.end(), dead), heap_.end());
    // Erasing from the middle breaks the heap order, so it is rebuilt.
    std::make_heap(heap_.begin(), heap_.end(), Later{});
}

}  // namespace engine
