// The refuelling stage, the same script for every truck: the truck idles by the pump with its
// engine running, goes quiet after 7 s while a hand points at the pump, and one tap on the pump
// fills the tank (the pump shakes, the cap opens, the gauge needle sweeps over 6 s). The bell
// rings as the needle stops, the cap closes, and 2 s later the truck starts up and drives out in
// 3 s; then its work scene follows through the loading screen.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class FuelRefillingManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// Seconds from the start to the engine loop, and to the hand and the pressable pump.
    static constexpr float kEngineDelay = 1;
    static constexpr float kHandDelay = 7;
    /// Seconds of the needle's sweep, and its final angle about z (world, degrees).
    static constexpr float kFillSeconds = 6;
    static constexpr float kNeedleFull = -43;
    /// Seconds from the bell to the drive-out, and of the drive-out.
    static constexpr float kDepartDelay = 2;
    static constexpr float kDriveSeconds = 3;
    /// Canvas sorting orders of the pump group while fuelling and at rest.
    static constexpr int kPumpOrderFuelling = 21;
    static constexpr int kPumpOrderResting = -1;
    /// The children that flip between two pictures once the truck starts: the mixer's drum and
    /// the hammer truck's beacon.
    static constexpr std::size_t kMixerDrumChild = 8;
    static constexpr std::size_t kHammerBeaconChild = 10;

    Object fuelMachine1;     ///< the pump at rest; its button (not interactable at first) fuels
    Object fuelMachine2;     ///< the pump fuelling, hose to the tank; hidden at first
    Object needle;           ///< the gauge needle, turned about its base
    Object truckNewPos;      ///< where the truck drives out to (world position)
    Object openTenki;        ///< the open tank cap; hidden at first
    Object closeTenki;       ///< the closed tank cap; shown at first
    Object truck;            ///< with its idle Animation and a disabled ViberateObj
    Object clickHand;        ///< the hand over the pump; hidden at first
    Object fuelMachineMain;  ///< the pump group: its own Canvas and a disabled Viberator
    Object smokePs;          ///< exhaust smoke; hidden at first
    std::vector<Object> truckTyres;  ///< wheels, each with a disabled TyresRotater

    static void describe(engine::ScriptType<FuelRefillingManager>& t);

    /// The pump's button: starts the fuelling.
    void FuelMachineClicked();
    /// 7 s after the start: the engine goes quiet, the hand shows, the pump can be pressed.
    void EnableHand();
    /// 1 s after the start: the engine loop.
    void PlayTruckMovingSound();
    /// 2 s after the bell: the truck starts up and drives out.
    void moveTruckOut();
    /// The needle has reached full: the bell, the pump back at rest, the cap closed.
    void disableOilFilling();
    /// The truck has driven out: on to the truck's work scene.
    void ShowNextButton();

protected:
    void onStart() override;

private:
    void setPumpOrder(int order);
};

}  // namespace game
