// Work handed to the main thread by other threads; the frame loop runs it in the input step.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    /// Safe from any thread.
    void post(std::function<void()> work);
    /// Runs everything posted so far, in order, on the calling (main) thread. Work posted while
    /// draining runs at the next drain.
    template <class OnError>
    void drain(OnError&& onError);
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

template <class OnError>
void MainThreadQueue::drain(OnError&& onError) {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(queue_);
    }
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& e) {
            onError(e.what());
        } catch (...) {
            onError("unknown exception");
        }
    }
}

}  // namespace engine
