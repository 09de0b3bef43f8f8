// The timber loader's work scene, also the drop-side truck's. First the child drags the cutting
// machine onto three trees (TreeCuttingMachineController cuts them); after the third cut the
// screen fades to black and back, and the loader, the drop-side truck and their controls appear.
// Then the child drives the loader with two hold-to-drive buttons and moves its two-part arm with
// the joystick, and the claw (TruckTrigger) carries the trees into the drop-side truck's bed.
//
// Children the script addresses by index: the loader's 0 is arm part 2 (the boom), whose child 0
// is arm part 1 (the stick), and 3 and 4 are its wheels; the joystick's 0-3 are the arrows (arm
// part 1 down and up, arm part 2 left and right) and 4 the ring shown once the arm's turn comes;
// the forward button's child 0 is its glow, put away at the first stop.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/tween/tween_system.h"

namespace engine {
class Image;
}

namespace game {

class TimberLoaderManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// Screen-covering picture; the fade paints it black with a changing alpha. Takes no hits.
    engine::Ref<engine::Image> fadingImage;
    /// The timber loader, with a ViberateObj; inactive until the fade.
    Object timeberLoaderTruck;
    /// The drop-side truck that receives the trees; inactive until the fade.
    Object dropSideTruck;
    /// The UI with the drive buttons and the joystick; inactive until the fade.
    Object buttonsCanvas;
    /// The cutting machine, a draggable UI element named "CuttingMachine" tagged "SelectAble".
    Object cuttingMachine;
    /// Where a forward drive ends.
    Object fowardPos;
    /// Where a backward drive ends.
    Object backwardPos;
    /// Forward drive button (Image and EventRelay), drawn at negative scale.
    Object fowardButton;
    /// Backward drive button (Image and EventRelay).
    Object backwardButton;
    /// Dimming overlay behind each hint.
    Object blackLayer;
    /// The hand at the forward button.
    Object hand1;
    /// The hand at the joystick.
    Object hand2;
    /// The arm joystick.
    Object joyStick;
    /// Exhaust smoke of the drive-off.
    Object smokePs;
    /// One cut guide per tree: child 0 of its tree.
    std::vector<Object> treeLines;
    /// The trees; after the fade, what the claw picks up.
    std::vector<Object> cuttedTrees;
    /// The UI element being dragged, or none.
    Object SelectedReference;
    /// World position of the dragged element when it was picked up.
    engine::Vec3 initialPos{};
    /// Idle seconds of the hint target.
    float handAimCounter = 0;
    /// The hint target (an object with an IndicatorManager), or none.
    Object indicatorObject;

    static void describe(engine::ScriptType<TimberLoaderManager>& t);

    void MoveFoward();
    void MoveBackward();
    void TruckStop();
    void RotateTruckPart1Up();
    void RotateTruckPart1Down();
    void RotateTruckPart2Left();
    void RotateTruckPart2Right();
    void stopRotationPart1();
    void stopRotationPart2();
    /// After the third cut: the fade starts 2 s later.
    void EnableFadingImage();
    void showFadingImage();
    void tweenOnUpdateCallBack(float newValue);
    /// At full black: the driving and loading phase is set up.
    void disableFadingImage();

    /// The guide lines' colour while the machine is held, and otherwise.
    static constexpr engine::Color kLineShown{1, 1, 1, 1};
    static constexpr engine::Color kLineHidden{1, 1, 1, 0};
    /// Sets every tree line's sprite colour.
    void paintTreeLines(engine::Color color);
    /// Arm part 2 (the boom) and arm part 1 (the stick) of the loader.
    engine::SceneObject& armPart2() const;
    engine::SceneObject& armPart1() const;

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool fowardButtonPressed = false;    ///< the first stop has been handled
    bool rotationButtonPressed = false;  ///< the first arm press has been handled

    void rotateArm(std::size_t arrow, engine::SceneObject& part, float targetZ,
                   engine::AnglePath path);
    void setArrowHits(bool on);
};

}  // namespace game
