// A script that notes the tween completions and value steps it receives, with the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine::testing {

class TweenProbe : public Script {
public:
    std::vector<std::string> calls;  // "Done@60"
    std::vector<float> steps;
    std::function<void()> onAgain;

    static void describe(ScriptType<TweenProbe>& t) {
        t.method("Done", &TweenProbe::Done)
            .method("Again", &TweenProbe::Again)
            .method("Step", &TweenProbe::Step);
    }
    void Done() { note("Done"); }
    void Again() {
        note("Again");
        if (onAgain) onAgain();
    }
    void Step(float v) { steps.push_back(v); }
    void note(const std::string& what) {
        calls.push_back(what + "@" + std::to_string(time().frameCount()));
    }
};

/// A script without any of the probe's methods.
class Bystander : public Script {};

}  // namespace engine::testing
