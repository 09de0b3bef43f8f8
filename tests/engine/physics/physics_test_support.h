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
    /// Every report this script got, in order: "enter:<other>", "exit:<other>", "hit:<other>"
    /// (2D and 3D alike; the shared journal keeps trigger entries only).
    std::vector<std::string> events;
    void onTriggerExit(Component& other) override { events.push_back("exit:" + nameOf(other)); }
    void onTriggerExit2D(Component& other) override { events.push_back("exit:" + nameOf(other)); }
    void onCollisionEnter(Component& other) override { events.push_back("hit:" + nameOf(other)); }
    void onCollisionEnter2D(Component& other) override { events.push_back("hit:" + nameOf(other)); }
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

private:
    static std::string nameOf(Component& c) { return c.object().name(); }
    void note(Component& other) {
        events.push_back("enter:" + nameOf(other));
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
