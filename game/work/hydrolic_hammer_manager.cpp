#include "game/work/hydrolic_hammer_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "game/effects/sprite_changer.h"
#include "game/effects/viberator.h"
#include "game/services.h"
#include "game/shell/scene_flow.h"
#include "game/shell/stage_kit.h"
#include "game/work/drive_kit.h"
#include "game/work/joystick.h"

namespace game {

using engine::AnglePath;
using engine::SceneObject;

namespace {

// The forward button is drawn mirrored, so it takes this value, like the released 1, with a minus
// sign.
constexpr float kPressedLook = 0.85f;
constexpr float kBreakingSeconds = 15;
constexpr float kDriveOffSeconds = 4;
constexpr engine::Vec3 kDriveOffPoint{20, 0, 0};
constexpr std::size_t kArmPart2 = 1;  // truck child; arm part 1 is its child 0
constexpr std::size_t kHammerHead = 0;
constexpr std::size_t kBeacon = 10;
constexpr std::string_view kWheels[] = {"8", "9"};
constexpr std::string_view kWheelsLeaving[] = {"9", "8"};

// Joystick children.
constexpr std::size_t kDownArrow = 1;
constexpr std::size_t kUpArrow = 2;
constexpr std::size_t kLeftArrow = 3;
constexpr std::size_t kRightArrow = 4;

// Arm end angles: part 1 between 0 and 25 degrees, part 2 between 0 and 30.
constexpr float kPart1Up = 25;
constexpr float kPart2Left = 30;

// Compares local angles, which are relative to the parent, so part 1 can be at zero whatever the
// angle of part 2.
bool atZero(const SceneObject& part) {
    return engine::arrived(part.transform().localEulerAngles(), {0, 0, 0});
}

}  // namespace

void HydrolicHammerManager::describe(engine::ScriptType<HydrolicHammerManager>& t) {
    using M = HydrolicHammerManager;
    // The breaking tween names tweenOnUpdateCallBack by text, so a rename has to change that
    // string and this list together. The two arrival handlers are not listed because they are
    // passed as lambdas.
    t.field("timeberLoaderTruck", &M::timeberLoaderTruck)
        .field("backwardButton", &M::backwardButton)
        .field("fowardButton", &M::fowardButton)
        .field("fowardPos", &M::fowardPos)
        .field("backwardPos", &M::backwardPos)
        .field("buttonsCanvas", &M::buttonsCanvas)
        .field("rockParticles", &M::rockParticles)
        .field("cracks", &M::cracks)
        .field("blackLayer", &M::blackLayer)
        .field("hand1", &M::hand1)
        .field("hand2", &M::hand2)
        .field("rocks", &M::rocks)
        .field("joyStick", &M::joyStick)
        .field("movingButtonClicked", &M::movingButtonClicked)
        .field("positionReached", &M::positionReached)
        .field("positionReached1", &M::positionReached1)
        .method("MoveFoward", &M::MoveFoward)
        .method("MoveBackward", &M::MoveBackward)
        .method("TruckStop", &M::TruckStop)
        .method("RotateTruckPart1Up", &M::RotateTruckPart1Up)
        .method("RotateTruckPart1Down", &M::RotateTruckPart1Down)
        .method("RotateTruckPart2Left", &M::RotateTruckPart2Left)
        .method("RotateTruckPart2Right", &M::RotateTruckPart2Right)
        .method("stopRotationPart1", &M::stopRotationPart1)
        .method("stopRotationPart2", &M::stopRotationPart2)
        .method("ShowIndicator", &M::ShowIndicator)
        .method("PlayTruckSound", &M::PlayTruckSound)
        .method("tweenOnUpdateCallBack", &M::tweenOnUpdateCallBack)
        .method("disableRock", &M::disableRock)
        .method("loadWashingScene", &M::loadWashingScene);
}

void HydrolicHammerManager::onStart() {
    callLater(&HydrolicHammerManager::ShowIndicator, 2);
    callLater(&HydrolicHammerManager::PlayTruckSound, 0.5f);
}

void HydrolicHammerManager::PlayTruckSound() {
    stage::play(stage::Channel::Loop1, &SoundManager::gasTruckEngineSound);
}

void HydrolicHammerManager::ShowIndicator() {
    blackLayer->setActive(true);
    // Lets the forward button take pointer presses; the backward button gets the same with the
    // first forward press.
    fowardButton->get<engine::Image>().raycastTarget = true;
    hand1->setActive(true);
}

void HydrolicHammerManager::MoveFoward() {
    drive::look(*fowardButton, -kPressedLook);
    if (!movingButtonClicked) {
        backwardButton->get<engine::Image>().raycastTarget = true;
        blackLayer->setActive(false);
        hand1->setActive(false);
        movingButtonClicked = true;
    }
    drive::shake(*timeberLoaderTruck, true);
    // A backward arrival switches this relay off. Driving forward leaves that end, so the backward
    // button has to answer again.
    setRelay(*backwardButton, true);
    setFlipBook(true);
    drive::driveTo(*this, *timeberLoaderTruck, *fowardPos, [this] { forwardArrival(); });
    drive::spinWheels(*timeberLoaderTruck, kWheels, drive::kForwardSpin);
}

void HydrolicHammerManager::MoveBackward() {
    drive::look(*backwardButton, kPressedLook);
    setRelay(*fowardButton, true);
    setFlipBook(true);
    drive::shake(*timeberLoaderTruck, true);
    drive::driveTo(*this, *timeberLoaderTruck, *backwardPos, [this] { backwardArrival(); });
    drive::spinWheels(*timeberLoaderTruck, kWheels, drive::kBackwardSpin);
}

// The button is normally still held here, because a release would have halted the drive, so the
// handler ends the drive through TruckStop itself. With both drive buttons hidden, the truck stays
// on the marker while the arm is moved.
void HydrolicHammerManager::forwardArrival() {
    setRelay(*fowardButton, false);
    setFlipBook(false);
    setRelay(*backwardButton, true);
    blackLayer->setActive(true);
    fowardButton->setActive(false);
    backwardButton->setActive(false);
    hand2->setActive(true);
    joyStick->setActive(true);
    TruckStop();
}

// Leaves both buttons in view, unlike the forward arrival; the backward one stays dead until the
// next forward press.
void HydrolicHammerManager::backwardArrival() {
    setRelay(*backwardButton, false);
    setFlipBook(false);
    setRelay(*fowardButton, true);
    TruckStop();
}

// Serves both buttons, the arrivals and the start of breaking, so it resets both looks without
// asking which button was held.
void HydrolicHammerManager::TruckStop() {
    drive::look(*backwardButton, 1);
    drive::look(*fowardButton, -1);
    drive::shake(*timeberLoaderTruck, false);
    setFlipBook(false);
    drive::halt(*this, *timeberLoaderTruck);
    drive::stopWheels(*timeberLoaderTruck, kWheels);
}

void HydrolicHammerManager::RotateTruckPart1Up() {
    joystick::press(joyStick->child(kUpArrow));
    firstArrowPress();
    // A turn from 0 to 25 takes 2.5 s at the joystick's 10 degrees a second. Letting go after 1 s
    // leaves the part at 10 degrees, and the down arrow then needs 1 s to bring it back.
    joystick::turnArm(*this, armPart1(), kPart1Up, AnglePath::PlainDifference);
}

void HydrolicHammerManager::RotateTruckPart1Down() {
    joystick::press(joyStick->child(kDownArrow));
    firstArrowPress();
    joystick::turnArm(*this, armPart1(), 0, AnglePath::PlainDifference);
}

void HydrolicHammerManager::RotateTruckPart2Left() {
    joystick::press(joyStick->child(kLeftArrow));
    firstArrowPress();
    joystick::turnArm(*this, armPart2(), kPart2Left, AnglePath::Shortest);
}

void HydrolicHammerManager::RotateTruckPart2Right() {
    joystick::press(joyStick->child(kRightArrow));
    firstArrowPress();
    joystick::turnArm(*this, armPart2(), 0, AnglePath::Shortest);
}

// Resets both arrows of the pair, since the caller does not say which one was held, if any.
void HydrolicHammerManager::stopRotationPart1() {
    joystick::release(*joyStick, {kDownArrow, kUpArrow});
    joystick::stopArm(*this, armPart1());
}

void HydrolicHammerManager::stopRotationPart2() {
    joystick::release(*joyStick, {kLeftArrow, kRightArrow});
    joystick::stopArm(*this, armPart2());
}

void HydrolicHammerManager::onFrame() {
    if (positionReached) return;
    if (!drive::standsOn(*timeberLoaderTruck, *fowardPos)) return;
    // Tested after the marker, so an arm at zero while the truck is still on its way starts
    // nothing.
    if (!atZero(armPart2()) || !atZero(armPart1())) return;

    stage::play(stage::Channel::LoopEffect, &SoundManager::rockBreaker);
    buttonsCanvas->setActive(false);
    armPart1().child(kHammerHead).get<Viberator>().setEnabled(true);
    rockParticles->setActive(true);
    // The value becomes the alpha of the cracks: 0.2 after 3 s, 0.5 after 7.5 s. The tween is
    // attached to this script's own object, while the stops below address the arm parts and the
    // truck.
    tweens(*this).valueTo(object(),
                          {.from = 0,
                           .to = 1,
                           .time = kBreakingSeconds,
                           .ease = "linear",
                           .onUpdate = "tweenOnUpdateCallBack",
                           .onComplete = engine::methodName(&HydrolicHammerManager::disableRock)});
    // An arrow may still be held at this moment; ending its turn keeps the arm in the pose that
    // was just checked.
    stopRotationPart1();
    stopRotationPart2();
    TruckStop();
    // Without this flag each following frame would find the same pose and start another breaking
    // tween.
    positionReached = true;
}

void HydrolicHammerManager::tweenOnUpdateCallBack(float newValue) {
    cracks->get<engine::SpriteRenderer>().color = {1, 1, 1, newValue};
}

void HydrolicHammerManager::disableRock() {
    stage::stop(stage::Channel::LoopEffect);
    rockParticles->setActive(false);
    rocks->setActive(false);
    armPart1().child(kHammerHead).get<Viberator>().setEnabled(false);
    tweens(*this).moveTo(
        *timeberLoaderTruck,
        {.to = kDriveOffPoint,
         .time = kDriveOffSeconds,
         .ease = "linear",
         .onComplete = engine::methodName(&HydrolicHammerManager::loadWashingScene),
         .onCompleteTarget = engine::Ref<SceneObject>(object())});
    drive::shake(*timeberLoaderTruck, true);
    setFlipBook(true);
    drive::spinWheels(*timeberLoaderTruck, kWheelsLeaving,
                      drive::rollingSpin(*timeberLoaderTruck, kDriveOffPoint));
}

void HydrolicHammerManager::loadWashingScene() {
    changeScene(engine(), scenes::kWashingHydraulicHammer);
}

SceneObject& HydrolicHammerManager::armPart2() const {
    return timeberLoaderTruck->child(kArmPart2);
}

SceneObject& HydrolicHammerManager::armPart1() const {
    // Part 1 hangs below part 2, so turning part 2 carries part 1 and the hammer head along
    // without changing their local angles.
    return armPart2().child(0);
}

void HydrolicHammerManager::setFlipBook(bool on) {
    timeberLoaderTruck->child(kBeacon).get<SpriteChanger>().setEnabled(on);
}

void HydrolicHammerManager::setRelay(SceneObject& button, bool on) {
    button.get<engine::EventRelay>().setEnabled(on);
}

// All four arrow handlers call this, so the hint goes away whichever arrow is pressed first.
void HydrolicHammerManager::firstArrowPress() {
    if (positionReached1) return;
    blackLayer->setActive(false);
    hand2->setActive(false);
    positionReached1 = true;
}

}  // namespace game
