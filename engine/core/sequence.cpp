#include "engine/core/sequence.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace engine {

void Sequence::promise_type::WaitAwaiter::await_suspend(
    std::coroutine_handle<promise_type>) noexcept {
    promise.resumeAt = promise.clock->time() + static_cast<double>(seconds);
    promise.resumeFrame = promise.clock->frameCount() + 1;
}

Sequences::~Sequences() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

SequenceHandle Sequences::start(Component& owner, Sequence sequence, std::string label) {
    Sequence::Handle h = sequence.release();
    if (!h) return {};
    h.promise().clock = &engine_.clock();
    std::size_t index = entries_.size();
    entries_.push_back({nextId_++, Ref<Component>(owner), h, std::move(label)});
    SequenceHandle handle{entries_.back().id};
    // Entries are only appended while a sequence runs, so the index stays valid.
    if (!resume(index)) {
        entries_[index].stopped = true;
        removeFinished();
        return {};
    }
    return handle;
}

bool Sequences::resume(std::size_t index) {
    Entry& e = entries_[index];
    Sequence::Handle h = e.handle;
    e.running = true;
    ++depth_;
    h.resume();
    --depth_;
    // The vector may have grown while the sequence ran; look the entry up again.
    Entry& after = entries_[index];
    after.running = false;
    if (h.promise().error) {
        std::exception_ptr error = h.promise().error;
        h.promise().error = nullptr;
        if (Component* c = after.owner.get())
            engine_.guard(*c, after.label, [&] { std::rethrow_exception(error); });
        return false;
    }
    return !h.done() && !after.stopped;
}

void Sequences::stop(SequenceHandle handle) {
    for (auto& e : entries_)
        if (e.id == handle.id) e.stopped = true;
    removeFinished();
}

void Sequences::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner.get() == &owner) e.stopped = true;
    removeFinished();
}

bool Sequences::running(SequenceHandle handle) const {
    for (const auto& e : entries_)
        if (e.id == handle.id) return !e.stopped;
    return false;
}

bool Sequences::ownerGone(const Entry& e) const {
    Component* c = e.owner.get();
    return !c || c->object().markedForDestroy() || !c->object().activeInHierarchy();
}

void Sequences::runDue() {
    const Clock& clock = engine_.clock();
    // Sequences started during this pass wait at least for the next frame, so a snapshot of
    // the count is enough.
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        if (ownerGone(e)) {
            e.stopped = true;
            continue;
        }
        const auto& p = e.handle.promise();
        if (clock.frameCount() < p.resumeFrame) continue;
        if (clock.time() + Clock::kEpsilon < p.resumeAt) continue;
        if (!resume(i)) entries_[i].stopped = true;
    }
    removeFinished();
}

void Sequences::dropDead() {
    for (auto& e : entries_)
        if (!e.owner.valid()) e.stopped = true;
    removeFinished();
}

void Sequences::removeFinished() {
    // A coroutine cannot be destroyed while it runs; finish the sweep when the outermost resume
    // returns.
    if (depth_ > 0) return;
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return !e.stopped; });
    for (auto j = it; j != entries_.end(); ++j)
        j->handle.destroy();
    entries_.erase(it, entries_.end());
}

}  // namespace engine
