// Timed sequences: C++20 coroutines that wait scaled game time between their steps.
//
//   Sequence LoadingManager::LoadingDotsAnim() {
//       co_await seconds(0.2f);
//       dot(0).setActive(true);
//       ...
//   }
//   startSequence(LoadingDotsAnim(), "LoadingDotsAnim");
//
// A sequence runs up to its first wait when it is started; a wait always lasts at least until the
// next frame, also a wait of 0 s. A sequence ends with its script's object: when it is destroyed,
// deactivated, or its scene ends.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Clock;
class Component;
class Engine;

/// What a sequence waits for: seconds of scaled time, and at least the next frame.
struct Wait {
    float seconds = 0;
};
/// Waits `s` seconds of scaled game time; 0 still waits one frame.
inline Wait seconds(float s) {
    return Wait{s};
}
/// Waits until the next frame.
inline Wait nextFrame() {
    return Wait{0};
}

class Sequence {
public:
    struct promise_type {
        const Clock* clock = nullptr;
        double resumeAt = 0;
        std::uint64_t resumeFrame = 0;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct WaitAwaiter {
            promise_type& promise;
            float seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type>) noexcept;
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(Wait w) { return {*this, w.seconds}; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    /// Gives up ownership of the coroutine (to the sequence runner).
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

/// Names a running sequence so that it can be stopped; empty when nothing runs.
struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

/// Runs every script's sequences; part of the engine.
class Sequences {
public:
    explicit Sequences(Engine& engine) : engine_(engine) {}
    ~Sequences();

    /// Runs the sequence up to its first wait; returns an empty handle if it already ended.
    SequenceHandle start(Component& owner, Sequence sequence, std::string label);
    /// Ends the sequence where it waits; stopping an ended one does nothing.
    void stop(SequenceHandle handle);
    void stopAll(const Component& owner);
    bool running(SequenceHandle handle) const;
    std::size_t size() const { return entries_.size(); }

    /// Resumes sequences whose wait is over; ends those whose object is gone or inactive.
    void runDue();
    /// Ends every sequence whose owner is gone (after a scene change).
    void dropDead();

private:
    struct Entry {
        std::uint64_t id;
        Ref<Component> owner;
        Sequence::Handle handle;
        std::string label;
        bool stopped = false;
        bool running = false;
    };
    // Resumes one entry; false when it has ended.
    bool resume(std::size_t index);
    bool ownerGone(const Entry& e) const;
    void removeFinished();

    Engine& engine_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;  // nested resumes: a sequence may start or stop others while it runs
};

}  // namespace engine
