/*
 * Runs the timber scene in two phases: dragging the cutting machine over the trees, then driving
 * the loader and turning its arm. onFrame passes the drag state to the machine's controller
 * through StartWorking; after its last cut that controller calls EnableFadingImage, and a chain of
 * delayed and tweened callbacks swaps the scene's objects at full black. Two one-shot flags then
 * lead the child through the hints, from the first forward drive to the first stop to the first
 * arm press. TruckTrigger also calls TruckStop and the arm's stop methods, so they have to work
 * when nothing is moving.
 */
#include "game/work/timber_loader_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "game/effects/tool_drag.h"
#include "game/services.h"
#include "game/shell/stage_kit.h"
#include "game/work/drive_kit.h"
#include "game/work/joystick.h"
#include "game/work/tree_cutting_machine_controller.h"

namespace game {

using engine::SceneObject;

namespace {

constexpr std::string_view kWheels[] = {"3", "4"};
constexpr float kPressedLook = 0.85f;
constexpr float kPulseScale = 1.05f;
constexpr float kPulseSeconds = 0.5f;
constexpr float kFadeDelay = 2;
constexpr float kFadeSeconds = 1.5f;
constexpr std::string_view kMachineName = "CuttingMachine";

// The values are child indices of joyStick, so their order must match the scene. kArrowRing
// follows the four arrows and so gets 4; TruckTrigger resets the arrows with a plain loop over 0
// to 3 and relies on the ring staying outside that range.
enum Arrow : std::size_t { kPart1Down, kPart1Up, kPart2Left, kPart2Right, kArrowRing };

// Stops a button from reacting while its picture stays on screen. The drive code uses this to
// refuse a direction whose end has been reached.
void setRelay(SceneObject& button, bool on) {
    button.get<engine::EventRelay>().setEnabled(on);
}

void setHits(SceneObject& o, bool on) {
    o.get<engine::Image>().raycastTarget = on;
}

}  // namespace

// The fade names tweenOnUpdateCallBack by this exact string and disableFadingImage by its method
// name, so a renamed callback needs its entry here changed as well.
void TimberLoaderManager::describe(engine::ScriptType<TimberLoaderManager>& t) {
    t.field("fadingImage", &TimberLoaderManager::fadingImage)
        .field("timeberLoaderTruck", &TimberLoaderManager::timeberLoaderTruck)
        .field("dropSideTruck", &TimberLoaderManager::dropSideTruck)
        .field("buttonsCanvas", &TimberLoaderManager::buttonsCanvas)
        .field("cuttingMachine", &TimberLoaderManager::cuttingMachine)
        .field("fowardPos", &TimberLoaderManager::fowardPos)
        .field("backwardPos", &TimberLoaderManager::backwardPos)
        .field("fowardButton", &TimberLoaderManager::fowardButton)
        .field("backwardButton", &TimberLoaderManager::backwardButton)
        .field("blackLayer", &TimberLoaderManager::blackLayer)
        .field("hand1", &TimberLoaderManager::hand1)
        .field("hand2", &TimberLoaderManager::hand2)
        .field("joyStick", &TimberLoaderManager::joyStick)
        .field("smokePs", &TimberLoaderManager::smokePs)
        .field("treeLines", &TimberLoaderManager::treeLines)
        .field("cuttedTrees", &TimberLoaderManager::cuttedTrees)
        .field("SelectedReference", &TimberLoaderManager::SelectedReference)
        .field("initialPos", &TimberLoaderManager::initialPos)
        .field("handAimCounter", &TimberLoaderManager::handAimCounter)
        .field("indicatorObject", &TimberLoaderManager::indicatorObject)
        .field("fowardButtonPressed", &TimberLoaderManager::fowardButtonPressed)
        .field("rotationButtonPressed", &TimberLoaderManager::rotationButtonPressed)
        .method("MoveFoward", &TimberLoaderManager::MoveFoward)
        .method("MoveBackward", &TimberLoaderManager::MoveBackward)
        .method("TruckStop", &TimberLoaderManager::TruckStop)
        .method("RotateTruckPart1Up", &TimberLoaderManager::RotateTruckPart1Up)
        .method("RotateTruckPart1Down", &TimberLoaderManager::RotateTruckPart1Down)
        .method("RotateTruckPart2Left", &TimberLoaderManager::RotateTruckPart2Left)
        .method("RotateTruckPart2Right", &TimberLoaderManager::RotateTruckPart2Right)
        .method("stopRotationPart1", &TimberLoaderManager::stopRotationPart1)
        .method("stopRotationPart2", &TimberLoaderManager::stopRotationPart2)
        .method("EnableFadingImage", &TimberLoaderManager::EnableFadingImage)
        .method("showFadingImage", &TimberLoaderManager::showFadingImage)
        .method("tweenOnUpdateCallBack", &TimberLoaderManager::tweenOnUpdateCallBack)
        .method("disableFadingImage", &TimberLoaderManager::disableFadingImage);
}

SceneObject& TimberLoaderManager::armPart2() const {
    return timeberLoaderTruck->child(0);
}

// Part 1 is a child of part 2, so turning part 2 carries part 1 along, while part 1 can turn
// without moving part 2.
SceneObject& TimberLoaderManager::armPart1() const {
    return armPart2().child(0);
}

void TimberLoaderManager::paintTreeLines(engine::Color color) {
    for (auto& line : treeLines)
        line->get<engine::SpriteRenderer>().color = color;
}

void TimberLoaderManager::onStart() {
    IdleHint::aim(indicatorObject, cuttingMachine.get());
}

void TimberLoaderManager::onFrame() {
    // Comes before the early return below, so the hint also gets its time in frames where no tool
    // is dragged.
    IdleHint::tick(indicatorObject, handAimCounter, time().deltaTime());

    const ToolDrag::Frame frame = ToolDrag::step(*this, SelectedReference, initialPos);
    if (!frame.tool || frame.tool->name() != kMachineName) return;
    SceneObject& machine = *frame.tool;
    if (frame.event == ToolDrag::Event::PickedUp) {
        // The controller casts its blade ray only while this is true. The guide lines show for the
        // same period.
        machine.get<TreeCuttingMachineController>().StartWorking = true;
        paintTreeLines(kLineShown);
        machine.child(0).setActive(false);
        IdleHint::clear(indicatorObject);
    } else if (frame.event == ToolDrag::Event::PutBack) {
        // Covers a machine let go without a cut. A cut clears StartWorking and hides the lines by
        // itself.
        machine.get<TreeCuttingMachineController>().StartWorking = false;
        paintTreeLines(kLineHidden);
        IdleHint::aim(indicatorObject, &machine);
    }
}

void TimberLoaderManager::MoveFoward() {
    // The forward button keeps a negative scale throughout: -0.85 while pressed and -1 at rest. A
    // positive value would flip its picture.
    drive::look(*fowardButton, -kPressedLook);
    // The flag is only read here; TruckStop sets it, so the hint counts as done once the first
    // drive has ended.
    if (!fowardButtonPressed) {
        blackLayer->setActive(false);
        hand1->setActive(false);
    }
    drive::shake(*timeberLoaderTruck, true);
    // An earlier arrival at the back end may have turned this relay off. Driving away from that
    // end makes backward possible again.
    setRelay(*backwardButton, true);
    // The callback handles arrival while the button is still held: forward is refused from now on,
    // backward stays open, and TruckStop ends the drive as a release would.
    drive::driveTo(*this, *timeberLoaderTruck, *fowardPos, [this] {
        setRelay(*fowardButton, false);
        setRelay(*backwardButton, true);
        TruckStop();
    });
    drive::spinWheels(*timeberLoaderTruck, kWheels, drive::kForwardSpin);
}

void TimberLoaderManager::MoveBackward() {
    drive::look(*backwardButton, kPressedLook);
    setRelay(*fowardButton, true);
    drive::shake(*timeberLoaderTruck, true);
    drive::driveTo(*this, *timeberLoaderTruck, *backwardPos, [this] {
        setRelay(*backwardButton, false);
        setRelay(*fowardButton, true);
        TruckStop();
    });
    drive::spinWheels(*timeberLoaderTruck, kWheels, drive::kBackwardSpin);
}

// Serves arrival at either end and the claw's lock as well as a plain stop, so it resets both
// buttons without asking which one was pressed.
void TimberLoaderManager::TruckStop() {
    drive::look(*backwardButton, 1);
    drive::look(*fowardButton, -1);
    if (!fowardButtonPressed) {
        // The first stop hands over from driving to the arm.
        setHits(*fowardButton, false);
        blackLayer->setActive(true);
        hand2->setActive(true);
        fowardButton->child(0).setActive(false);
        joyStick->child(kArrowRing).setActive(true);
        // The arrows start taking hits as the forward button stops taking them, which steers the
        // child to the arm. The first call of rotateArm gives the drive buttons back.
        setArrowHits(true);
        fowardButtonPressed = true;
    }
    drive::shake(*timeberLoaderTruck, false);
    drive::halt(*this, *timeberLoaderTruck);
    drive::stopWheels(*timeberLoaderTruck, kWheels);
}

void TimberLoaderManager::setArrowHits(bool on) {
    for (std::size_t arrow : {kPart1Down, kPart1Up, kPart2Left, kPart2Right})
        setHits(joyStick->child(arrow), on);
}

// Common path of the four arrow presses. The first press also removes the joystick hint and
// reopens both drive buttons; later presses skip that block because the flag is never cleared.
void TimberLoaderManager::rotateArm(std::size_t arrow, SceneObject& part, float targetZ,
                                    engine::AnglePath path) {
    stage::play(stage::Channel::LoopEffect, &SoundManager::craneSound);
    joystick::press(joyStick->child(arrow));
    if (!rotationButtonPressed) {
        blackLayer->setActive(false);
        hand2->setActive(false);
        setHits(*fowardButton, true);
        setHits(*backwardButton, true);
        rotationButtonPressed = true;
    }
    joystick::turnArm(*this, part, targetZ, path);
}

// Part 1 works between 7 and 60 degrees. Both limits are positive and far from the wrap at 360, so
// the plain difference gives the right direction: from 7 to 60 is +53.
void TimberLoaderManager::RotateTruckPart1Up() {
    rotateArm(kPart1Up, armPart1(), 60, engine::AnglePath::PlainDifference);
}

void TimberLoaderManager::RotateTruckPart1Down() {
    rotateArm(kPart1Down, armPart1(), 7, engine::AnglePath::PlainDifference);
}

// Part 2 works between -75 and 0, which touches the wrap. If -75 is read back as 285, a plain
// difference to 0 would be -285, nearly a full turn; the shortest path is +75.
void TimberLoaderManager::RotateTruckPart2Left() {
    rotateArm(kPart2Left, armPart2(), 0, engine::AnglePath::Shortest);
}

void TimberLoaderManager::RotateTruckPart2Right() {
    rotateArm(kPart2Right, armPart2(), -75, engine::AnglePath::Shortest);
}

// Releases both arrows of the pair, since the call doesn't tell which one was held.
void TimberLoaderManager::stopRotationPart1() {
    stage::stop(stage::Channel::LoopEffect);
    joystick::release(*joyStick, {kPart1Down, kPart1Up});
    joystick::stopArm(*this, armPart1());
}

void TimberLoaderManager::stopRotationPart2() {
    stage::stop(stage::Channel::LoopEffect);
    joystick::release(*joyStick, {kPart2Left, kPart2Right});
    joystick::stopArm(*this, armPart2());
}

// Starts the whole change of phase: 2 s of waiting, 1.5 s to black, the swap in
// disableFadingImage, then 1.5 s back, so about 5 s in all.
void TimberLoaderManager::EnableFadingImage() {
    callLater(&TimberLoaderManager::showFadingImage, kFadeDelay);
}

void TimberLoaderManager::showFadingImage() {
    tweens(*this).valueTo(
        object(), {.from = 0,
                   .to = 1,
                   .time = kFadeSeconds,
                   .ease = "linear",
                   .onUpdate = "tweenOnUpdateCallBack",
                   .onComplete = engine::methodName(&TimberLoaderManager::disableFadingImage)});
}

// Shared by both halves of the fade: newValue rises from 0 to 1, then falls from 1 to 0.
void TimberLoaderManager::tweenOnUpdateCallBack(float newValue) {
    fadingImage->color = {0, 0, 0, newValue};
}

// Must run while the picture is opaque, because trucks and controls appear and the cutting machine
// disappears in a single frame.
void TimberLoaderManager::disableFadingImage() {
    for (SceneObject* o : {blackLayer.get(), hand1.get(), buttonsCanvas.get(),
                           timeberLoaderTruck.get(), dropSideTruck.get()})
        o->setActive(true);
    cuttingMachine->setActive(false);
    for (auto& line : treeLines) {
        // Each cut switched its tree's line off. The lines come back on but stay transparent, and
        // their active state now marks the trees still waiting: TruckTrigger switches a line off
        // when it grabs the tree.
        line->setActive(true);
        // Checked after setActive, so it fails only if something above the line is inactive. The
        // pulse goes on the line's parent, the tree, and runs until TruckTrigger stops it.
        if (line->activeInHierarchy())
            tweens(*this).scaleTo(*line->parent(), {.to = {kPulseScale, kPulseScale, kPulseScale},
                                                    .time = kPulseSeconds,
                                                    .ease = "linear",
                                                    .loop = engine::LoopMode::PingPong});
    }
    stage::play(stage::Channel::Loop1, &SoundManager::gasTruckEngineSound);
    // The cuts disabled these colliders. They return as triggers, so the claw can detect a tree by
    // touching it.
    for (auto& tree : cuttedTrees) {
        auto& box = tree->get<engine::BoxCollider>();
        box.isTrigger = true;
        box.setEnabled(true);
    }
    tweens(*this).valueTo(object(), {.from = 1,
                                     .to = 0,
                                     .time = kFadeSeconds,
                                     .ease = "linear",
                                     .onUpdate = "tweenOnUpdateCallBack"});
}

}  // namespace game
