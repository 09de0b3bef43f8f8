// Shared pieces of the physics tests: a script that writes the trigger entries it gets into a
// journal, and a scene with a main camera at (0, 0, -10).
#pragma once

#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine::testing {

/// Writes "<object>:<other object>" for each trigger entry into a journal shared by a test.
class TriggerJournal : public Script {
public:
    static inline std::vector<std::string>* journal = nullptr;
    int entries3D = 0;
    int entries2D = 0;

    void onTriggerEnter(Component& other) override {
        ++entries3D;
        note(other);
    }
    void onTriggerEnter2D(Component& other) override {
        ++entries2D;
        note(other);
    }

private:
    void note(Component& other) {
        if (journal) journal->push_back(object().name() + ":" + other.object().name());
    }
};

struct JournalScope {
    std::vector<std::string> lines;
    JournalScope() { TriggerJournal::journal = &lines; }
    ~JournalScope() { TriggerJournal::journal = nullptr; }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

inline Camera& addMainCamera(Engine& e) {
    SceneObject& o = e.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setLocalPosition({0, 0, -10});
    return o.add<Camera>();
}

/// The screen point (reference pixels) that shows a world point.
inline Vec2 screenOf(Engine& e, Vec3 world) {
    return Camera::main(e)->worldToScreenPoint(world).xy();
}

}  // namespace engine::testing
