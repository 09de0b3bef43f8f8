// The cement mixer's work scene: the child holds the forward and backward buttons to drive the
// mixer along the road. Past x = -3 it stops by itself and pours cement into the first crack;
// standing on the forward marker it pours into the second; then it drives off and the game goes
// on to the mixer's washing scene. Steps follow each other by delayed calls and by tween
// completions that name this script's methods.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/tween/tween_system.h"

namespace game {

class CementFilerManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// The mixer, with a ViberateObj; wheels at children 3-5 (TyresRotater), chute at child 7
    /// and the chute's tip at its child 1.
    Object truck;
    /// Where a forward drive ends; standing on it starts the second pour.
    Object fowardPos;
    /// Where a backward drive ends.
    Object backwardPos;
    /// Forward drive button (UI image, drawn at negative scale); child 0 the highlight shown from
    /// the start, child 1 the pointing hint.
    Object fowardButton;
    /// Backward drive button (UI image).
    Object backwardButton;
    /// Particles of the first pour, inactive but while it runs.
    Object cementPs;
    /// Particles of the second pour.
    Object cementPs1;
    /// Cement sprite of the first crack (alpha 0 until poured); its parent is the pulsing crack.
    Object cementCrack1;
    /// The same for the second crack.
    Object cementCrack2;
    /// Where the mixer drives off to at the end.
    Object finalTruckPos;
    /// Dimming overlay shown with the first hint.
    Object blackLayer;

    static void describe(engine::ScriptType<CementFilerManager>& t);

    /// Forward button pressed.
    void MoveFoward();
    /// Backward button pressed.
    void MoveBackward();
    /// Either drive button released.
    void TruckStop();

    void ShowIndicator();
    void PlayTruckSound();
    void tweenOnUpdateCallBack(float newValue);
    void tweenOnUpdateCallBack1(float newValue);
    void playCementPs();
    void enableTruck();
    void enableTruckButtons();
    void playCement1Ps();
    void sceneCompleted();
    void Done();
    void loadNextScene();

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool truckReached = false;             ///< the first pour has started
    bool truckReachedPos2 = false;         ///< the second pour has started
    bool done = false;                     ///< the final drive has started
    bool fowardButtonPressedOnce = false;  ///< the first forward press has been handled

    // The drive the buttons started last. A truck that leaves an end point still stands on it
    // on the frame of the press (the scripts' frame runs before tweens move it); the end-point
    // hold leaves that drive its shake and wheels.
    engine::TweenHandle drive_{};

    using Step = void (CementFilerManager::*)();
    /// Chute to `chute` degrees over 2 s; 2 s later its tip to `tip` over 2 s, then `then`.
    void turnChute(float chute, float tip, Step then);
    /// Ends the pulse of a crack marker and leaves it at its own size.
    void stopPulse(engine::SceneObject& crack);
    void setButtonsActive(bool active);
};

}  // namespace game
