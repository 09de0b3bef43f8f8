// The road roller's work scene: the child holds the drive buttons to roll each of the two lanes
// twice. Driving forward into ground not yet covered drains the lane's rough picture; on the
// forward marker with that picture empty the backward pass begins, whose own picture drains the
// same way while the roller's trigger erases the lane's covering sprite piece by piece. After the
// second lane the game goes on to the roller's washing scene.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {
class Image;
}

namespace game {

class RoadRollerManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;
    using Picture = engine::Ref<engine::Image>;

    /// Fill drained per second of scaled time while the roller gains new ground: 0.006 a frame
    /// at 60 frames a second, whatever the frame rate.
    static constexpr float kDrainPerSecond = 0.006f * 60;
    /// Local y of the roller and both end markers on the second lane.
    static constexpr float kSecondLaneY = -200;

    /// The roller, with a ViberateObj; front drum at child 0 of child 1 and rear wheel at child
    /// 5, both with a TyresRotater.
    Object truck;
    /// Where forward drives end.
    Object fowardPos;
    /// Where backward drives end.
    Object backwardPos;
    /// Backward drive button (UI image and event relay; pressed 0.85, released 1).
    Object backwardButton;
    /// Forward drive button (UI image and event relay; pressed -0.85, released -1); child 0 is
    /// the highlight that the first press hides.
    Object fowardButton;
    /// Its world x is the farthest the roller got in the current pass's direction.
    Object fowardMaxPos;
    /// The first lane's pieces, each with a 3D box collider (off) and a sprite mask.
    Object layer1Colliders;
    /// The second lane's pieces.
    Object layer2Colliders;
    /// Hidden when the first lane's backward pass begins.
    Object layerNew1;
    /// Hidden when the second lane's backward pass begins.
    Object layerNew2;
    /// Sprite covering the first lane during its backward pass, drawn only outside masks then.
    Object layerNew3;
    /// The same for the second lane.
    Object layerNew4;
    /// Pointing hint for the forward button.
    Object hand1;
    /// Dimming overlay behind the hint.
    Object blackLayer;
    /// Forward-pass picture of the second lane.
    Picture layer2;
    /// Backward-pass picture of the second lane.
    Picture layer3;
    /// The current lane's forward-pass picture (the first lane's at the start).
    Picture fillImage;
    /// The current lane's backward-pass picture (the first lane's at the start).
    Picture fillImage2;

    static void describe(engine::ScriptType<RoadRollerManager>& t);

    /// Forward button pressed.
    void MoveFoward();
    /// Backward button pressed.
    void MoveBackward();
    /// Either drive button released.
    void TruckStop();

    void ShowIndicator();
    void PlayTruckMovingSound();
    void LoadNextScene();

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool startFillAmmount = false;            ///< new ground forward at the last check: drain now
    bool startFillAmmountBack = false;        ///< the same for the backward picture
    bool calledForOneLayer = false;           ///< the current lane's backward pass is set up
    bool enableSecondLayerColliders = false;  ///< the first lane is done
    bool fowardButtonClickedOnce = false;     ///< the first forward press was handled
    bool levelCompleted = false;              ///< one-frame signal: the second lane is done
    int levelCompletionCounter = 0;           ///< lane completions counted so far

    void forwardArrived();
    void backwardArrived();
    void setUpBackwardPass();
    void completeLane();
    /// Lowers a picture's fill by this frame's share of the drain.
    void drain(engine::Image& picture) const;
};

}  // namespace game
