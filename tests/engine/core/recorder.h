// A script that writes every lifecycle hook it receives into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine::testing {

class Recorder : public Script {
public:
    static inline std::vector<std::string>* journal = nullptr;
    std::string label = "?";

    static void describe(ScriptType<Recorder>& t) {
        t.field("label", &Recorder::label).method("Ping", &Recorder::Ping);
    }
    void Ping() { note("Ping"); }

    void note(const std::string& what) {
        if (journal) journal->push_back(label + ":" + what);
    }

protected:
    void onAwake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

/// Collects the journal for one test and quietens the log's echo.
struct Journal {
    std::vector<std::string> lines;
    Journal() { Recorder::journal = &lines; }
    ~Journal() { Recorder::journal = nullptr; }
    /// The lines written since the last take, then forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    /// The lines without per-frame noise.
    std::vector<std::string> takeWithoutFrames() {
        std::vector<std::string> out;
        for (auto& l : take())
            if (l.find(":frame") == std::string::npos) out.push_back(l);
        return out;
    }
};

inline Recorder& addRecorder(SceneObject& o, std::string label) {
    auto& r = o.add<Recorder>();
    r.label = std::move(label);
    return r;
}

}  // namespace engine::testing
