// The loading screen between any two scenes: silences the machine loops of the scene that was
// left, lights three dots in turn on a plate (its advert variant when an interstitial is due and
// the device is online), bobs a small truck, and after 3.3 s shows a pulsing next button that
// opens the stored scene.
#pragma once

#include <string_view>

#include "engine/core/assets.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"

namespace game {

class LoadingManager : public engine::Script {
public:
    engine::Ref<engine::SceneObject> loadingPanel;  ///< the plate; children 0..2 are the dots
    engine::Ref<engine::SceneObject> nextButton;    ///< hidden at first; opens the next scene
    engine::Ref<engine::SceneObject> truck;
    engine::Ref<engine::SceneObject> tyre1;
    engine::Ref<engine::SceneObject> tyre2;
    engine::Sprite loadingSp;    ///< the plain plate
    engine::Sprite loadingAdSp;  ///< the plate that announces an advert

    static void describe(engine::ScriptType<LoadingManager>& t);

    /// Starts the truck and its wheels bobbing (a delayed call 1.2 s after the start).
    void ScaleTruck();
    /// The next button: opens the stored scene.
    void LoadSelectedScene();
    /// Leaves for `scene` as the next button does once the loading screen has run: the machine
    /// loops stopped, time scale 1, the scene stored as the next one and loaded (survivors stay).
    static void openScene(engine::Engine& engine, std::string_view scene);
    /// Stops the machine loops of the scene that was left; the music and effects carry on.
    static void stopMachineLoops();
    /// The dots, then the next button.
    engine::Sequence LoadingDotsAnim();

protected:
    void onStart() override;

private:
    void dot(std::size_t index, bool on);
};

}  // namespace game
