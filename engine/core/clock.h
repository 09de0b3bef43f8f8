// Frame time, the game time scale and the fixed physics steps.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    /// Seconds of scaled time per physics step (50 Hz).
    static constexpr float kFixedStep = 1.0f / 50.0f;
    /// Frame time of headless runs and tests (60 frames per second).
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;
    /// A longer real frame (a stall, a debugger) counts as this much.
    static constexpr float kMaxFrame = 0.1f;
    /// At most this many physics steps run in one frame.
    static constexpr int kMaxStepsPerFrame = 5;
    /// Times closer than this count as equal when a wait or a delayed call falls due.
    static constexpr double kEpsilon = 1e-5;

    /// Scaled seconds of this frame; the fixed step inside a physics step.
    float deltaTime() const { return inPhysics_ ? kFixedStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// The process-wide game time scale: 1 runs, 0 pauses scaled time and physics.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    /// Scaled seconds since the engine started, at the start of this frame.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    /// Frames begun so far; the first frame is 1.
    std::uint64_t frameCount() const { return frame_; }

    /// Starts a frame that lasted `unscaledSeconds` of real time.
    void beginFrame(float unscaledSeconds);
    /// Physics steps due this frame.
    int takePhysicsSteps();
    void setInPhysics(bool inPhysics) { inPhysics_ = inPhysics; }

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    double physicsDebt_ = 0;
    std::uint64_t frame_ = 0;
    bool inPhysics_ = false;
};

}  // namespace engine
