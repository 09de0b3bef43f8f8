/*
 * Turns real frame times into scaled time and whole physics steps: beginFrame adds to a debt that
 * takePhysicsSteps then pays off.
 */
#include "engine/core/clock.h"

#include <algorithm>

namespace engine {

void Clock::beginFrame(float unscaledSeconds) {
    unscaledDeltaTime_ = std::clamp(unscaledSeconds, 0.0f, kMaxFrame);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    physicsDebt_ += deltaTime_;
    ++frame_;
}

int Clock::takePhysicsSteps() {
    int steps = 0;
    while (physicsDebt_ + kEpsilon >= kFixedStep && steps < kMaxStepsPerFrame) {
        physicsDebt_ -= kFixedStep;
        ++steps;
    }
    // Time that could not be stepped is dropped rather than piling up.
    if (steps == kMaxStepsPerFrame) physicsDebt_ = std::min<double>(physicsDebt_, kFixedStep);
    // The epsilon lets a step run on a debt just short of it, which leaves a tiny negative
    // remainder.
    if (physicsDebt_ < 0) physicsDebt_ = 0;
    return steps;
}

}  // namespace engine
