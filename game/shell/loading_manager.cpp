/*
 * Runs the pause between two scenes and then opens the one whose name is stored in
 * MainManager::selectedSceneName. The start silences the old scene, launches the dots and picks
 * the plate; the dots end by showing the next button, and that button calls LoadSelectedScene. The
 * static openScene takes the short way, storing the name and loading the scene at once.
 */
#include "game/shell/loading_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "game/services.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/stage_kit.h"

namespace game {

using engine::LoopMode;
using engine::Vec3;

void LoadingManager::describe(engine::ScriptType<LoadingManager>& t) {
    t.field("loadingPanel", &LoadingManager::loadingPanel)
        .field("nextButton", &LoadingManager::nextButton)
        .field("truck", &LoadingManager::truck)
        .field("tyre1", &LoadingManager::tyre1)
        .field("tyre2", &LoadingManager::tyre2)
        .field("loadingSp", &LoadingManager::loadingSp)
        .field("loadingAdSp", &LoadingManager::loadingAdSp)
        .method("ScaleTruck", &LoadingManager::ScaleTruck)
        .method("LoadSelectedScene", &LoadingManager::LoadSelectedScene);
}

void LoadingManager::onStart() {
    stopMachineLoops();
    // A pause left by the previous scene must not hold the dots.
    engine().clock().setTimeScale(1);
    startSequence(LoadingDotsAnim(), "LoadingDotsAnim");
    callLater(&LoadingManager::ScaleTruck, 1.2f);
    // The flag is only read here; the next consuming scene clears it.
    const bool advert = online(*this) && MainManager::showAdNow;
    // With an advert due but no connection the plain plate is shown, and the flag stays set.
    loadingPanel->get<engine::Image>().sprite = advert ? loadingAdSp : loadingSp;
}

void LoadingManager::stopMachineLoops() {
    for (stage::Channel c : {stage::Channel::Loop1, stage::Channel::Loop2,
                             stage::Channel::LoopEffect, stage::Channel::LoopEffect1})
        stage::stop(c);
}

// Storing the name keeps selectedSceneName in line with the scene being opened, just as if the
// player had come through the next button.
void LoadingManager::openScene(engine::Engine& engine, std::string_view scene) {
    stopMachineLoops();
    engine.clock().setTimeScale(1);
    MainManager::selectedSceneName = std::string(scene);
    engine.loadScene(scene);
}

// The truck's swing takes 0.5 s and the wheels' 0.4 s, so they drift out of step instead of
// pulsing as one.
void LoadingManager::ScaleTruck() {
    auto& t = tweens(*this);
    const Vec3 small{0.95f, 0.95f, 0.95f};
    t.scaleTo(*truck, {.to = small, .time = 0.5f, .ease = "linear", .loop = LoopMode::PingPong});
    t.scaleTo(*tyre1, {.to = small, .time = 0.4f, .ease = "linear", .loop = LoopMode::PingPong});
    t.scaleTo(*tyre2, {.to = small, .time = 0.4f, .ease = "linear", .loop = LoopMode::PingPong});
}

void LoadingManager::dot(std::size_t index, bool on) {
    loadingPanel->child(index).setActive(on);
}

namespace {

// One step of the dots: each dot turned on (1), off (0) or left (-1), then a wait.
struct DotStep {
    // One entry for each dot, in the order of the plate's children 0 to 2.
    int dots[3];
    float wait;
};
constexpr int kLeave = -1;
// Three full rounds and part of a fourth: steps 5, 8 and 11 restart the row by lighting the first
// dot and clearing the others. The waits add up to 1.1 s for steps 1 to 4, 0.9 s for each of the
// next two rounds and 0.4 s for steps 11 and 12, 3.3 s in all. Changing a wait moves the moment
// the next button appears.
constexpr DotStep kDotSteps[] = {
    {{kLeave, kLeave, kLeave}, 0.2f},  // 1
    {{1, kLeave, kLeave}, 0.2f},       // 2
    {{kLeave, 1, kLeave}, 0.2f},       // 3
    {{kLeave, kLeave, 1}, 0.5f},       // 4
    {{1, 0, 0}, 0.2f},                 // 5
    {{kLeave, 1, kLeave}, 0.2f},       // 6
    {{kLeave, kLeave, 1}, 0.5f},       // 7
    {{1, 0, 0}, 0.2f},                 // 8
    {{kLeave, 1, kLeave}, 0.2f},       // 9
    {{kLeave, kLeave, 1}, 0.5f},       // 10
    {{1, 0, 0}, 0.2f},                 // 11
    {{kLeave, 1, kLeave}, 0.2f},       // 12
};

}  // namespace

engine::Sequence LoadingManager::LoadingDotsAnim() {
    for (const DotStep& step : kDotSteps) {
        for (std::size_t i = 0; i < 3; ++i)
            if (step.dots[i] != kLeave) dot(i, step.dots[i] == 1);
        // The sequence is suspended here and resumes after the wait, so the frames in between run
        // as usual.
        co_await engine::seconds(step.wait);
    }
    // Step 13, 3.3 s after the start: the last dot, then the plate gives way to the button.
    dot(2, true);
    // The dots are children of the plate and vanish with it.
    loadingPanel->setActive(false);
    nextButton->setActive(true);
    tweens(*this).scaleTo(*nextButton, {.to = Vec3{0.95f, 0.95f, 0.95f},
                                        .time = 0.3f,
                                        .ease = "linear",
                                        .loop = LoopMode::PingPong});
}

void LoadingManager::LoadSelectedScene() {
    stage::click();
    engine().clock().setTimeScale(1);
    const std::string& target = MainManager::selectedSceneName;
    // The stored name is checked again here because it can be set without passing through
    // openScene. The fallback opens the menu but leaves the stored name as it was.
    if (!scenes::isKnown(target) || !engine().scenes().has(target)) {
        // Started here directly, or a bad name stored: the menu is always a way on.
        log().error("LoadingManager: the next scene '" + target +
                    "' is not a scene of the game; opening " + std::string(scenes::kMain));
        engine().loadScene(scenes::kMain);
        return;
    }
    engine().loadScene(target);
}

}  // namespace game
