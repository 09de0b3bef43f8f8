/*
 * Runs a rolling scene in which the buttons only start and stop drives, while the frame check
 * decides what a drive has achieved. The fills of the current lane's two pictures are the
 * progress: forward travel empties the first, standing on the forward marker then opens the return
 * pass, and return travel empties the second. With both empty, the truck, the end markers and the
 * picture references switch to the second lane and the same steps repeat, after which the scene
 * change is scheduled.
 */
#include "game/work/road_roller_manager.h"

#include <algorithm>
#include <string_view>

#include "engine/core/describe.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "game/shell/scene_flow.h"
#include "game/shell/stage_kit.h"
#include "game/work/drive_kit.h"

namespace game {

using engine::SceneObject;

namespace {

constexpr float kPressedLook = 0.85f;
constexpr float kReleasedLook = 1;
constexpr float kIntroSeconds = 2;
constexpr float kSoundDelay = 0.5f;
constexpr float kNextSceneDelay = 2;
// Child-index paths from the truck: "1/0" is child 0 of its child 1, "5" a direct child.
constexpr std::string_view kWheels[] = {"1/0", "5"};

bool empty(const engine::Image& picture) {
    return picture.fillAmount <= 0;
}

// Every fill this scene writes stays within 0..1, also between draws.
void setFill(engine::Image& picture, float amount) {
    // The clamp lets the last step land on exactly 0: 0.004 less 0.006 would be -0.002 and is
    // stored as 0.
    picture.fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void setRelay(SceneObject& button, bool on) {
    button.get<engine::EventRelay>().setEnabled(on);
}

// Keeps the local x, so a drive between the two markers covers the same stretch on the second lane
// as on the first.
void toSecondLane(SceneObject& o) {
    const engine::Vec3 at = o.transform().localPosition();
    o.transform().setLocalPosition({at.x, RoadRollerManager::kSecondLaneY, 0});
}

}  // namespace

void RoadRollerManager::describe(engine::ScriptType<RoadRollerManager>& t) {
    t.field("truck", &RoadRollerManager::truck)
        .field("fowardPos", &RoadRollerManager::fowardPos)
        .field("backwardPos", &RoadRollerManager::backwardPos)
        .field("backwardButton", &RoadRollerManager::backwardButton)
        .field("fowardButton", &RoadRollerManager::fowardButton)
        .field("fowardMaxPos", &RoadRollerManager::fowardMaxPos)
        .field("layer1Colliders", &RoadRollerManager::layer1Colliders)
        .field("layer2Colliders", &RoadRollerManager::layer2Colliders)
        .field("layerNew1", &RoadRollerManager::layerNew1)
        .field("layerNew2", &RoadRollerManager::layerNew2)
        .field("layerNew3", &RoadRollerManager::layerNew3)
        .field("layerNew4", &RoadRollerManager::layerNew4)
        .field("hand1", &RoadRollerManager::hand1)
        .field("blackLayer", &RoadRollerManager::blackLayer)
        .field("layer2", &RoadRollerManager::layer2)
        .field("layer3", &RoadRollerManager::layer3)
        .field("fillImage", &RoadRollerManager::fillImage)
        .field("fillImage2", &RoadRollerManager::fillImage2)
        .field("startFillAmmount", &RoadRollerManager::startFillAmmount)
        .field("startFillAmmountBack", &RoadRollerManager::startFillAmmountBack)
        .field("calledForOneLayer", &RoadRollerManager::calledForOneLayer)
        .field("enableSecondLayerColliders", &RoadRollerManager::enableSecondLayerColliders)
        .field("fowardButtonClickedOnce", &RoadRollerManager::fowardButtonClickedOnce)
        .field("levelCompleted", &RoadRollerManager::levelCompleted)
        .field("levelCompletionCounter", &RoadRollerManager::levelCompletionCounter)
        .method("MoveFoward", &RoadRollerManager::MoveFoward)
        .method("MoveBackward", &RoadRollerManager::MoveBackward)
        .method("TruckStop", &RoadRollerManager::TruckStop)
        .method("ShowIndicator", &RoadRollerManager::ShowIndicator)
        .method("PlayTruckMovingSound", &RoadRollerManager::PlayTruckMovingSound)
        .method("LoadNextScene", &RoadRollerManager::LoadNextScene);
}

void RoadRollerManager::onStart() {
    callLater(&RoadRollerManager::ShowIndicator, kIntroSeconds);
    callLater(&RoadRollerManager::PlayTruckMovingSound, kSoundDelay);
}

void RoadRollerManager::PlayTruckMovingSound() {
    stage::play(stage::Channel::Loop1, &SoundManager::roadRollerSound);
}

void RoadRollerManager::ShowIndicator() {
    blackLayer->setActive(true);
    fowardButton->get<engine::Image>().raycastTarget = true;
    hand1->setActive(true);
}

void RoadRollerManager::MoveFoward() {
    drive::look(*fowardButton, -kPressedLook);
    if (!fowardButtonClickedOnce) {
        hand1->setActive(false);
        fowardButton->child(0).setActive(false);
        backwardButton->get<engine::Image>().raycastTarget = true;
        blackLayer->setActive(false);
        fowardButtonClickedOnce = true;
    }
    setRelay(*backwardButton, true);
    drive::shake(*truck, true);
    drive::driveTo(*this, *truck, *fowardPos, [this] { forwardArrived(); });
    drive::spinWheels(*truck, kWheels, drive::kForwardSpin);
}

void RoadRollerManager::MoveBackward() {
    drive::look(*backwardButton, kPressedLook);
    setRelay(*fowardButton, true);
    drive::shake(*truck, true);
    drive::driveTo(*this, *truck, *backwardPos, [this] { backwardArrived(); });
    drive::spinWheels(*truck, kWheels, drive::kBackwardSpin);
}

void RoadRollerManager::forwardArrived() {
    // A button has nowhere further to go at the end of its drive, so its relay goes off and the
    // other's comes on; MoveBackward turns this one on again.
    setRelay(*fowardButton, false);
    setRelay(*backwardButton, true);
    // A pass loses a frame of drain at every release and new press; the whole road is covered
    // once the roller stands at its end, so no sliver of fill may keep the lane from going on.
    setFill(*fillImage, 0);
    TruckStop();
}

void RoadRollerManager::backwardArrived() {
    setRelay(*backwardButton, false);
    setRelay(*fowardButton, true);
    if (calledForOneLayer) setFill(*fillImage2, 0);  // the same on the way back
    TruckStop();
}

void RoadRollerManager::TruckStop() {
    drive::look(*fowardButton, -kReleasedLook);
    drive::look(*backwardButton, kReleasedLook);
    // Drops a drain still pending from the last check; onFrame raises the flag again only on new
    // ground.
    startFillAmmount = false;
    drive::shake(*truck, false);
    drive::halt(*this, *truck);
    drive::stopWheels(*truck, kWheels);
}

// The order matters: pass and lane changes come first, then the drain decided on the previous
// frame, then the test for new ground that decides the next frame's drain.
void RoadRollerManager::onFrame() {
    if (empty(*fillImage) && !calledForOneLayer && drive::standsOn(*truck, *fowardPos))
        setUpBackwardPass();

    // The second picture is lowered only once the backward pass is set up, so both being empty
    // means both passes of the lane are done.
    if (empty(*fillImage) && empty(*fillImage2) && !levelCompleted) completeLane();

    // completeLane raises the signal earlier in this same frame; lowering it here schedules a
    // single scene change.
    if (levelCompleted) {
        callLater(&RoadRollerManager::LoadNextScene, kNextSceneDelay);
        levelCompleted = false;
    }

    // The way back counts only once the backward pass is set up on the forward marker: a roller
    // let go of just short of the marker, its gravel already flat, and driven back has not yet
    // laid the asphalt that the way back presses smooth.
    const bool backwardPass = empty(*fillImage) && calledForOneLayer;
    if (startFillAmmount) drain(*fillImage);
    if (backwardPass && startFillAmmountBack) drain(*fillImage2);

    // The marker is dragged along to the farthest point, and the strict comparisons mean a
    // standing roller gains nothing. Going forward with the marker at x 3.0 and the roller at 3.2,
    // the flag goes up and the marker moves to 3.2; if the roller is still there on the next
    // frame, one drain is taken and the flag falls.
    const float x = truck->transform().position().x;
    const float farthest = fowardMaxPos->transform().position().x;
    startFillAmmountBack = x < farthest && backwardPass;
    if (startFillAmmountBack) fowardMaxPos->transform().setPosition(truck->transform().position());

    const float farthestNow = fowardMaxPos->transform().position().x;
    startFillAmmount = x > farthestNow && !empty(*fillImage);
    if (startFillAmmount) fowardMaxPos->transform().setPosition(truck->transform().position());
}

// Readies the lane's pieces for the return: colliders on, so RollerTriggerEnter can react to each
// one, and masks off, so the covering sprite stays whole until the roller reaches them.
void RoadRollerManager::setUpBackwardPass() {
    SceneObject& group = enableSecondLayerColliders ? *layer2Colliders : *layer1Colliders;
    for (std::size_t i = 0; i < group.childCount(); ++i) {
        SceneObject& piece = group.child(i);
        piece.get<engine::BoxCollider>().setEnabled(true);
        piece.get<engine::SpriteMask>().setEnabled(false);
    }
    if (group.childCount() > 0) {
        (enableSecondLayerColliders ? *layerNew2 : *layerNew1).setActive(false);
        fowardButton->setActive(false);
        backwardButton->setActive(true);
        (enableSecondLayerColliders ? *layerNew4 : *layerNew3)
            .get<engine::SpriteRenderer>()
            .maskInteraction = engine::SpriteMaskInteraction::VisibleOutsideMask;
    }
    calledForOneLayer = true;
}

void RoadRollerManager::completeLane() {
    calledForOneLayer = false;
    enableSecondLayerColliders = true;
    // Halts the truck before it and the markers change lanes, so no drive begun on the old lane is
    // still running.
    TruckStop();
    fowardButton->setActive(true);
    backwardButton->setActive(false);
    for (SceneObject* o : {&*truck, &*fowardPos, &*backwardPos})
        toSecondLane(*o);
    fillImage = layer2;
    fillImage2 = layer3;
    // Must stay an equality: the second lane's pictures remain empty, so later frames come here
    // again with counts of 3 and more, and those must not schedule another scene change.
    if (++levelCompletionCounter == 2) levelCompleted = true;
}

void RoadRollerManager::drain(engine::Image& picture) const {
    // At 0.36 a second, a frame of 0.02 s takes 0.0072, and a full picture needs about 2.8 s of
    // gaining ground.
    setFill(picture, picture.fillAmount - kDrainPerSecond * time().deltaTime());
}

void RoadRollerManager::LoadNextScene() {
    changeScene(engine(), scenes::kWashingRoadRoller);
}

}  // namespace game
