// The hydraulic hammer's work scene: the child holds the forward button to drive the hammer truck
// to the rock; when a forward drive arrives the drive buttons give way to the four-arrow joystick,
// which turns the arm's two parts. The truck standing at the rock with both parts at 0 degrees
// (the hammer's tip touched the rock and snapped them there, or the child turned both back) starts
// 15 s of breaking; then the rock is gone, the truck drives off and the game goes on to the
// hammer truck's washing scene.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class HydrolicHammerManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// The hammer truck, with a ViberateObj: wheels at children 8 and 9 (TyresRotater), the
    /// beacon's SpriteChanger at child 10, arm part 2 at child 1, arm part 1 its child 0 and the
    /// hammer head (Viberator) child 0 of that.
    Object timeberLoaderTruck;
    /// Backward drive button (UI image and EventRelay).
    Object backwardButton;
    /// Forward drive button (UI image and EventRelay), drawn at negative scale.
    Object fowardButton;
    /// Where a forward drive ends, at the rock.
    Object fowardPos;
    /// Where a backward drive ends.
    Object backwardPos;
    /// The canvas of the controls, hidden when breaking starts.
    Object buttonsCanvas;
    /// Debris particles, active only while breaking.
    Object rockParticles;
    /// Cracks sprite over the rock, transparent until breaking fades it in.
    Object cracks;
    /// Dimming overlay behind each hint.
    Object blackLayer;
    /// Pointing hint at the forward button.
    Object hand1;
    /// Pointing hint at the joystick.
    Object hand2;
    /// The rock, gone when breaking ends.
    Object rocks;
    /// The joystick: child 1 the down arrow, 2 up, 3 left, 4 right.
    Object joyStick;

    static void describe(engine::ScriptType<HydrolicHammerManager>& t);

    /// Forward button pressed.
    void MoveFoward();
    /// Backward button pressed.
    void MoveBackward();
    /// Either drive button released.
    void TruckStop();
    /// Up arrow pressed: arm part 1 towards 25 degrees.
    void RotateTruckPart1Up();
    /// Down arrow pressed: arm part 1 towards 0 degrees.
    void RotateTruckPart1Down();
    /// Left arrow pressed: arm part 2 towards 30 degrees.
    void RotateTruckPart2Left();
    /// Right arrow pressed: arm part 2 towards 0 degrees.
    void RotateTruckPart2Right();
    /// Up or down arrow released; also when the hammer touches the rock.
    void stopRotationPart1();
    /// Left or right arrow released; also when the hammer touches the rock.
    void stopRotationPart2();

    void ShowIndicator();
    void PlayTruckSound();
    void tweenOnUpdateCallBack(float newValue);
    void disableRock();
    void loadWashingScene();

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool movingButtonClicked = false;  ///< the first forward press has been handled
    bool positionReached = false;      ///< breaking has started
    bool positionReached1 = false;     ///< the first joystick press has been handled

    engine::SceneObject& armPart2() const;
    engine::SceneObject& armPart1() const;
    void forwardArrival();
    void backwardArrival();
    void setFlipBook(bool on);
    void setRelay(engine::SceneObject& button, bool on);
    void firstArrowPress();
};

}  // namespace game
