// The washing stage, the last of every truck trip: the dirty truck stands in the wash bay and the
// child cleans it with three tools in turn. The bubble spray foams the spots on the truck, the
// sponge (sliding along its track) scrubs each spot twice, and the water pipe rinses the foam off
// while the dirt fades. The clean truck then idles, drives off, and the trip returns to the
// carousel with an advert due. After 3 s without a pick-up a hand points at the tool to use.
//
// This script picks up, drags and puts back the spray and the pipe (the shared tool drag); the
// tools themselves (bubbles_spray_controller.h, drag1.h, water_pipe_controller.h) read and write
// its fields and call MoveTruck when the rinse is done.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {
class Animation;
}

namespace game {

class WashingManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// The sponge; inactive until the spray is done.
    Object CuttingMachine2;
    /// Marker: its x is the lower end of the sponge's track; the sponge is parked here when done.
    Object mini1;
    /// Marker: its x is the upper end of the sponge's track.
    Object max1;
    /// Its children are the foam spots: sprites on the truck, each with a 3D box collider.
    Object bubblesParent;
    /// The water pipe tool (with an IndicatorManager); inactive until scrubbing is done.
    Object shower;
    /// The dirt layer on the truck, a sprite, opaque at the start.
    Object dirtImage;
    /// The bubble spray tool (with an IndicatorManager); the first hint target.
    Object bubblesSpray;
    /// The truck; its parent carries the idle animation, disabled at the start.
    Object selectedTruck;
    /// Where the clean truck drives to (world position).
    Object truckFinalPos;
    /// N, the number of foam spots; each tool's phase ends after N spots (the sponge's after 2N).
    int bubblesCounter = 0;
    /// The tool being dragged (the spray or the pipe), or none.
    Object SelectedReference;
    /// The hint target, or none.
    Object indicatorObject;
    /// World position of the dragged tool when it was picked up.
    engine::Vec3 initialPos{};
    /// Seconds since the current hint target was set.
    float handAimCounter = 0;

    /// Names of the two dragged tools, which tell the pick-up and the put-back what to light.
    static constexpr std::string_view kSprayName = "bubblesSpray";
    static constexpr std::string_view kPipeName = "WaterPipe";
    /// Children of the tools by index: the hint figure, the spray's animated trigger, the
    /// nozzle point, the pipe's water jet and the spray's foam.
    static constexpr std::size_t kHintChild = 0;
    static constexpr std::size_t kTriggerChild = 1;
    static constexpr std::size_t kNozzleChild = 2;
    static constexpr std::size_t kJetChild = 4;
    static constexpr std::size_t kFoamChild = 5;
    /// Seconds from MoveTruck to the drive, and of the drive (the scene changes when it ends).
    static constexpr float kDriveDelay = 6;
    static constexpr float kDriveSeconds = 5;

    static void describe(engine::ScriptType<WashingManager>& t);

    /// The rinse is done: the clean truck idles, then drives off.
    void MoveTruck();
    void MoveNowTruck();
    /// Back to the carousel (through the loading screen) with an interstitial due.
    void showSettingsPanel();
    void PlayTruckMovingSound();
    void PlaySoundEngineStart();

protected:
    void onStart() override;
    void onFrame() override;

private:
    void pickUp(engine::SceneObject& tool);
    void putBack(engine::SceneObject& tool);
    engine::Animation& truckAnimation() const;
};

}  // namespace game
