// Delayed calls: a script's own method, named by a text, called after a delay of scaled time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Component;
class Engine;
struct MethodInfo;

class DelayedCalls {
public:
    explicit DelayedCalls(Engine& engine) : engine_(engine) {}

    /// Calls `method` on `owner` once `seconds` of scaled time have passed. A call scheduled while
    /// delayed calls run waits for a later frame.
    void schedule(Component& owner, const MethodInfo& method, float seconds);
    void cancel(const Component& owner, std::string_view method);
    void cancelAll(const Component& owner);
    bool pending(const Component& owner, std::string_view method) const;
    std::size_t size() const { return heap_.size(); }

    /// Runs the calls that are due, in the order they fall due (ties in the order scheduled).
    void runDue();
    /// Forgets calls whose owner is gone (after a scene change).
    void dropDead();

private:
    struct Entry {
        double due;
        std::uint64_t order;
        Ref<Component> owner;
        const MethodInfo* method;  // null once cancelled
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    Engine& engine_;
    std::vector<Entry> heap_;
    std::vector<Entry> due_;  // scratch, kept to avoid reallocating every frame
    std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
