#include "game/work/cement_filer_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "game/services.h"
#include "game/shell/scene_flow.h"
#include "game/shell/stage_kit.h"
#include "game/work/drive_kit.h"

namespace game {

using engine::SceneObject;

namespace {

constexpr float kPulseScale = 1.05f;
constexpr float kPressedLook = 0.7f;
constexpr float kReleasedLook = 0.83f;
constexpr float kPourAngle = -13;
constexpr float kTipBackAngle = 13;
constexpr float kChuteSeconds = 2;
constexpr float kFillSeconds = 3;
constexpr float kDriveOffSeconds = 5;
constexpr float kFirstPourLine = -3;
constexpr int kChute = 7;
constexpr int kChuteTip = 1;
constexpr std::string_view kWheels[] = {"3", "4", "5"};

}  // namespace

void CementFilerManager::describe(engine::ScriptType<CementFilerManager>& t) {
    t.field("truck", &CementFilerManager::truck)
        .field("fowardPos", &CementFilerManager::fowardPos)
        .field("backwardPos", &CementFilerManager::backwardPos)
        .field("fowardButton", &CementFilerManager::fowardButton)
        .field("backwardButton", &CementFilerManager::backwardButton)
        .field("cementPs", &CementFilerManager::cementPs)
        .field("cementPs1", &CementFilerManager::cementPs1)
        .field("cementCrack1", &CementFilerManager::cementCrack1)
        .field("cementCrack2", &CementFilerManager::cementCrack2)
        .field("finalTruckPos", &CementFilerManager::finalTruckPos)
        .field("blackLayer", &CementFilerManager::blackLayer)
        .field("truckReached", &CementFilerManager::truckReached)
        .field("truckReachedPos2", &CementFilerManager::truckReachedPos2)
        .field("done", &CementFilerManager::done)
        .field("fowardButtonPressedOnce", &CementFilerManager::fowardButtonPressedOnce)
        .method("MoveFoward", &CementFilerManager::MoveFoward)
        .method("MoveBackward", &CementFilerManager::MoveBackward)
        .method("TruckStop", &CementFilerManager::TruckStop)
        .method("ShowIndicator", &CementFilerManager::ShowIndicator)
        .method("PlayTruckSound", &CementFilerManager::PlayTruckSound)
        .method("tweenOnUpdateCallBack", &CementFilerManager::tweenOnUpdateCallBack)
        .method("tweenOnUpdateCallBack1", &CementFilerManager::tweenOnUpdateCallBack1)
        .method("playCementPs", &CementFilerManager::playCementPs)
        .method("enableTruck", &CementFilerManager::enableTruck)
        .method("enableTruckButtons", &CementFilerManager::enableTruckButtons)
        .method("playCement1Ps", &CementFilerManager::playCement1Ps)
        .method("sceneCompleted", &CementFilerManager::sceneCompleted)
        .method("Done", &CementFilerManager::Done)
        .method("loadNextScene", &CementFilerManager::loadNextScene);
}

void CementFilerManager::onStart() {
    // The pulse runs on the parents, so each cement sprite scales along with its crack. It goes on
    // until stopPulse ends it at that crack's pour.
    for (SceneObject* crack : {cementCrack1->parent(), cementCrack2->parent()})
        tweens(*this).scaleTo(*crack, {.to = {kPulseScale, kPulseScale, kPulseScale},
                                       .time = 1,
                                       .ease = "linear",
                                       .loop = engine::LoopMode::PingPong});
    callLater(&CementFilerManager::ShowIndicator, 2);
    callLater(&CementFilerManager::PlayTruckSound, 0.5f);
}

void CementFilerManager::PlayTruckSound() {
    stage::play(stage::Channel::Loop1, &SoundManager::gasTruckEngineSound);
}

void CementFilerManager::ShowIndicator() {
    blackLayer->setActive(true);
    fowardButton->get<engine::Image>().raycastTarget = true;
    fowardButton->child(1).setActive(true);
}

void CementFilerManager::MoveFoward() {
    drive::look(*fowardButton, -kPressedLook);
    // Only the first press clears the overlay, highlight and hint. It also makes the backward
    // button accept presses, which ShowIndicator does for the forward button alone.
    if (!fowardButtonPressedOnce) {
        blackLayer->setActive(false);
        fowardButton->child(0).setActive(false);
        fowardButton->child(1).setActive(false);
        backwardButton->get<engine::Image>().raycastTarget = true;
        fowardButtonPressedOnce = true;
    }
    drive::shake(*truck, true);
    // The handle is kept so that onFrame can tell a truck just leaving a marker from one resting
    // on it. No arrival step is passed, because onFrame finds the arrival by position.
    drive_ = drive::driveTo(*this, *truck, *fowardPos);
    drive::spinWheels(*truck, kWheels, drive::kForwardSpin);
}

void CementFilerManager::MoveBackward() {
    drive::look(*backwardButton, kPressedLook);
    drive::shake(*truck, true);
    drive_ = drive::driveTo(*this, *truck, *backwardPos);
    drive::spinWheels(*truck, kWheels, drive::kBackwardSpin);
}

void CementFilerManager::TruckStop() {
    drive::look(*backwardButton, kReleasedLook);
    drive::look(*fowardButton, -kReleasedLook);
    drive::shake(*truck, false);
    drive::halt(*this, *truck);
    drive::stopWheels(*truck, kWheels);
}

void CementFilerManager::onFrame() {
    if (done) return;

    // The comparison is strict: x = -3 does not start the pour, x = -2.9 does. The truck stops
    // where this frame finds it, so at 3 units a second and 60 frames a second it may be up to
    // 0.05 past the line. Driving back and crossing again starts nothing, since truckReached stays
    // true.
    if (truck->transform().position().x > kFirstPourLine && !truckReached) {
        drive::shake(*truck, false);
        drive::halt(*this, *truck);
        // This stop comes from the position and not from a release, so the steps of TruckStop are
        // done here too, including the released look the buttons will have when they come back.
        setButtonsActive(false);
        drive::look(*backwardButton, kReleasedLook);
        drive::look(*fowardButton, -kReleasedLook);
        stopPulse(*cementCrack1->parent());
        stage::play(stage::Channel::Loop2, &SoundManager::cementMixerSound);
        // The chute takes 2 s and the tip another 2 s, so playCementPs runs about 4 s after the
        // stop. With 3 s of filling and 4 s of tipping back, the buttons return after about 11 s.
        turnChute(kPourAngle, kPourAngle, &CementFilerManager::playCementPs);
        truckReached = true;
        drive::stopWheels(*truck, kWheels);
    }

    const bool leaving = tweens(*this).isRunning(drive_);
    // Repeated in each frame the truck rests on either marker, so holding a button at the end of a
    // drive does not keep it shaking with spinning wheels.
    if ((drive::standsOn(*truck, *fowardPos) || drive::standsOn(*truck, *backwardPos)) &&
        !leaving) {
        drive::shake(*truck, false);
        drive::stopWheels(*truck, kWheels);
    }

    // Needs no check of the running drive: the first time the truck stands on the forward marker
    // is the arrival, and the flag blocks later frames.
    if (drive::standsOn(*truck, *fowardPos) && !truckReachedPos2) {
        drive::shake(*truck, false);
        drive::halt(*this, *truck);
        setButtonsActive(false);
        stage::play(stage::Channel::Loop2, &SoundManager::cementMixerSound);
        stopPulse(*cementCrack2->parent());
        turnChute(kPourAngle, kPourAngle, &CementFilerManager::playCement1Ps);
        truckReachedPos2 = true;
        drive::stopWheels(*truck, kWheels);
    }
}

void CementFilerManager::playCementPs() {
    cementPs->setActive(true);
    // The value tween runs on this script's own object, so its callbacks need no separate target.
    // onUpdate is a plain string: renaming the method means changing it here and in describe, and
    // the compiler does not check either.
    tweens(*this).valueTo(object(),
                          {.from = 0,
                           .to = 1,
                           .time = kFillSeconds,
                           .ease = "linear",
                           .onUpdate = "tweenOnUpdateCallBack",
                           .onComplete = engine::methodName(&CementFilerManager::enableTruck)});
}

void CementFilerManager::tweenOnUpdateCallBack(float newValue) {
    // Replaces the whole colour with white, so a tint set on the sprite is lost. Halfway through
    // the fill, at 1.5 s, alpha is 0.5.
    cementCrack1->get<engine::SpriteRenderer>().color = {1, 1, 1, newValue};
}

void CementFilerManager::enableTruck() {
    // The mixer sound began with the chute's turn, so it has played for about 7 s: 4 s of turning
    // and 3 s of filling.
    stage::stop(stage::Channel::Loop2);
    cementPs->setActive(false);
    // The chute goes back to 0 but the tip ends at 13, and the second pour turns it from there to
    // -13.
    turnChute(0, kTipBackAngle, &CementFilerManager::enableTruckButtons);
}

void CementFilerManager::enableTruckButtons() {
    // Activating the objects is enough, because both buttons were made to accept presses earlier.
    setButtonsActive(true);
}

void CementFilerManager::playCement1Ps() {
    cementPs1->setActive(true);
    tweens(*this).valueTo(object(),
                          {.from = 0,
                           .to = 1,
                           .time = kFillSeconds,
                           .ease = "linear",
                           .onUpdate = "tweenOnUpdateCallBack1",
                           .onComplete = engine::methodName(&CementFilerManager::sceneCompleted)});
}

void CementFilerManager::tweenOnUpdateCallBack1(float newValue) {
    cementCrack2->get<engine::SpriteRenderer>().color = {1, 1, 1, newValue};
}

void CementFilerManager::sceneCompleted() {
    stage::stop(stage::Channel::Loop2);
    cementPs1->setActive(false);
    // Ends in Done instead of enableTruckButtons, so the drive buttons stay inactive until the
    // scene changes.
    turnChute(0, kTipBackAngle, &CementFilerManager::Done);
}

void CementFilerManager::Done() {
    done = true;
    drive::shake(*truck, true);
    tweens(*this).moveTo(*truck,
                         {.to = finalTruckPos->transform().position(),
                          .time = kDriveOffSeconds,
                          .ease = "linear",
                          .onComplete = engine::methodName(&CementFilerManager::loadNextScene),
                          .onCompleteTarget = engine::Ref<SceneObject>(object())});
    drive::spinWheels(*truck, kWheels,
                      drive::rollingSpin(*truck, finalTruckPos->transform().position()));
}

void CementFilerManager::loadNextScene() {
    // Goes straight to changeScene and not through stage::leaveTo, so there is no button click and
    // the time scale is left alone.
    changeScene(engine(), scenes::kWashingCementMixer);
}

void CementFilerManager::turnChute(float chute, float tip, Step then) {
    SceneObject& c = truck->child(kChute);
    // Both tweens start now; the tip waits because its delay equals the chute's duration, so the
    // two must stay equal for the turns to follow each other. Only the tip's tween has a
    // completion, which makes `then` run once, after both. It is passed on by name, so a new step
    // must also be listed in describe.
    tweens(*this).rotateTo(c, {.to = {0, 0, chute}, .time = kChuteSeconds, .ease = "linear"});
    tweens(*this).rotateTo(c.child(kChuteTip),
                           {.to = {0, 0, tip},
                            .time = kChuteSeconds,
                            .delay = kChuteSeconds,
                            .ease = "linear",
                            .onComplete = engine::methodName(then),
                            .onCompleteTarget = engine::Ref<SceneObject>(object())});
}

void CementFilerManager::stopPulse(SceneObject& crack) {
    // The tween is stopped before the scale is set, so it cannot write over it. Stopping alone
    // would leave the crack at whatever size the pulse had reached, such as 1.03.
    tweens(*this).stop(crack, engine::TweenKind::Scale);
    crack.transform().setLocalScale({1, 1, 1});
}

void CementFilerManager::setButtonsActive(bool active) {
    fowardButton->setActive(active);
    backwardButton->setActive(active);
}

}  // namespace game
