// Placeholder entry point until the window and the content arrive: runs the engine headless for
// a few seconds on an empty scene and reports that it did.
#include <cstdio>

#include "engine/core/engine.h"

int main() {
    engine::Engine e;
    e.scenes().add("0MainScene", [](engine::Engine& en) { en.createObject("Main Camera"); });
    e.loadScene("0MainScene");
    e.runFor(1.0f);
    std::printf("Truck Yard engine ran %llu frames in scene '%s'\n",
                static_cast<unsigned long long>(e.clock().frameCount()), e.activeSceneName().c_str());
    return 0;
}
