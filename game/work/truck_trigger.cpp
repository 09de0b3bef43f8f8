/*
 * Makes the claw pick up a cut tree on contact and, when it then touches the drop-side truck, lay
 * that tree in the bed. Both are chains of timed steps, each scheduling the next, with the
 * controls hidden until EnableController ends the chain. Carrying is recorded by parenting: the
 * tree is the claw's child until it becomes the truck's. Colliders are switched along the way so
 * that only the next useful contact counts. Once enough trees are delivered, the truck drives off,
 * then the loader, and a washing scene follows.
 */
#include "game/work/truck_trigger.h"

#include <algorithm>
#include <iterator>

#include "engine/animation/animation.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "game/services.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_manager.h"
#include "game/shell/stage_kit.h"
#include "game/work/drive_kit.h"
#include "game/work/timber_loader_manager.h"

namespace game {

using engine::SceneObject;

namespace {

constexpr float kPulseScale = 0.72f;
constexpr float kRestScale = 0.7f;
constexpr float kTreePulseScale = 1.05f;
constexpr float kPulseSeconds = 0.5f;
constexpr float kClawOpen = 20;
constexpr float kClawSeconds = 1;
// A tenth of a second longer than the claws' 1 s turn, so the next step finds the turn finished.
constexpr float kAfterClaws = 1.1f;
constexpr float kLiftSeconds = 1;
constexpr engine::Vec3 kLiftedAt{0.2f, -0.4f, 0};
constexpr float kLiftedAngle = -30;
// Where each tree lies in the red truck's bed, in the truck's own space, in the order they come:
// lying down with the crown to the rear, each a little further forward and higher than the one
// before, so that all three show. The bed's floor is at y -0.34 and runs from the tailboard at x
// -2.8 to the headboard at 0.76; at this scale a lying tree is 2.25 long (foot 0.72 ahead of its
// pivot, crown 1.53 behind) and its crown 1.23 high, so each lies on the floor, within the bed.
constexpr engine::Vec3 kInBedAt[] = {{-1.1f, 0.28f, 0}, {-0.6f, 0.4f, 0}, {-0.1f, 0.52f, 0}};
constexpr float kInBedScale = 0.75f;
constexpr float kInBedAngle = 90;
constexpr float kPlaceSeconds = 0.3f;
constexpr float kAfterPlace = 0.4f;
constexpr int kCarriedOrder = 9;
/// Between the red truck's bed and its rails, which the scene draws over the loader.
constexpr int kInBedOrder = 12;
constexpr engine::Vec3 kDropSideGoal{12, -1.68f, 0};
constexpr engine::Vec3 kLoaderGoal{16, 0, 0};
constexpr float kDriveOffSeconds = 4;
constexpr std::string_view kLoaderWheels[] = {"4", "3"};
constexpr std::size_t kDropSideWheels[] = {2, 3};

}  // namespace

void TruckTrigger::describe(engine::ScriptType<TruckTrigger>& t) {
    t.field("manager", &TruckTrigger::manager)
        .field("otherObj", &TruckTrigger::otherObj)
        .field("treesCollectionCounter", &TruckTrigger::treesCollectionCounter)
        .method("moveTreeInTruck", &TruckTrigger::moveTreeInTruck)
        .method("MoveTree", &TruckTrigger::MoveTree)
        .method("CloseMachine", &TruckTrigger::CloseMachine)
        .method("EnableController", &TruckTrigger::EnableController)
        .method("moveTimberLoaderTruck", &TruckTrigger::moveTimberLoaderTruck)
        .method("loadwashingScene", &TruckTrigger::loadwashingScene);
}

void TruckTrigger::onStart() {
    manager = engine().findObjectOfType<TimberLoaderManager>();
}

// Compares by identity with the manager's list, which drop() shortens, so a delivered tree no
// longer counts.
bool TruckTrigger::isCutTree(const SceneObject& o) const {
    const auto& trees = manager->cuttedTrees;
    return std::any_of(trees.begin(), trees.end(),
                       [&](const engine::Ref<SceneObject>& t) { return t.get() == &o; });
}

void TruckTrigger::onTriggerEnter(engine::Component& otherCollider) {
    if (!manager) return;
    SceneObject& other = otherCollider.object();
    // A child under this object means a tree is being carried, so it must have no other children;
    // drop() takes child 0 as the tree.
    if (other.name() == kDropSideName && object().childCount() > 0) {
        drop(other);
        return;
    }
    // Only a tree that was cut is taken; anything else the claw brushes stays where it is.
    if (isCutTree(other)) grab(other);
}

// The controls stay locked for 3.2 s: 1.1 to open the claws, 1 for the lift and 1.1 to close them,
// after which EnableController shows the buttons again.
void TruckTrigger::grab(SceneObject& tree) {
    TimberLoaderManager& m = *manager;
    tree.child(0).setActive(false);
    // With the colliders of all listed trees off, a second one can't be caught while this one is
    // carried. A pulsing tree is put back to scale 1 before the new parent is set, because a local
    // scale set afterwards would be relative to the claw.
    for (auto& t : m.cuttedTrees) {
        t->get<engine::BoxCollider>().setEnabled(false);
        if (tweens(*this).isTweening(*t)) {
            tweens(*this).stopAll(*t);
            t->transform().setLocalScale({1, 1, 1});
        }
    }
    tweens(*this).scaleTo(*m.dropSideTruck, {.to = {kPulseScale, kPulseScale, kPulseScale},
                                             .time = kPulseSeconds,
                                             .ease = "linear",
                                             .loop = engine::LoopMode::PingPong});
    lockControls();
    turnClaws(kClawOpen);
    // The truck can be touched now that there is a tree to deliver; drop() turns its collider off
    // again.
    m.dropSideTruck->get<engine::BoxCollider>().setEnabled(true);
    tree.setParent(&object(), true);
    callLater(&TruckTrigger::MoveTree, kAfterClaws);
    tree.get<engine::SpriteRenderer>().sortingOrder = kCarriedOrder;
}

// Hiding the canvas can take away a button that is still held, so everything a release would do is
// done here directly: looks, arm turns and the drive.
void TruckTrigger::lockControls() {
    TimberLoaderManager& m = *manager;
    m.buttonsCanvas->setActive(false);
    drive::look(*m.fowardButton, -1);
    drive::look(*m.backwardButton, 1);
    for (std::size_t arrow = 0; arrow < 4; ++arrow)
        m.joyStick->child(arrow).transform().setLocalScale({1, 1, 1});
    m.stopRotationPart1();
    m.stopRotationPart2();
    m.TruckStop();
}

// The claws are children 1 and 2 of the head this object hangs from, and they mirror each other:
// an angle of 20 turns them to -20 and 20, and 0 closes both.
void TruckTrigger::turnClaws(float angle) {
    SceneObject& head = *object().parent();
    tweens(*this).rotateTo(
        head.child(1),
        {.to = {0, 0, -angle}, .time = kClawSeconds, .ease = "linear", .local = true});
    tweens(*this).rotateTo(
        head.child(2),
        {.to = {0, 0, angle}, .time = kClawSeconds, .ease = "linear", .local = true});
}

void TruckTrigger::MoveTree() {
    stage::stop(stage::Channel::LoopEffect);
    // Moving the head takes the claws, this object and the tree under it along. The goals are
    // fixed local values, so lifting again for the next tree does not add to the first lift.
    SceneObject& head = *object().parent();
    head.child(1).get<engine::Animation>().setEnabled(false);
    head.child(2).get<engine::Animation>().setEnabled(false);
    tweens(*this).moveTo(head,
                         {.to = kLiftedAt, .time = kLiftSeconds, .ease = "linear", .local = true});
    tweens(*this).rotateTo(
        head, {.to = {0, 0, kLiftedAngle}, .time = kLiftSeconds, .ease = "linear", .local = true});
    callLater(&TruckTrigger::CloseMachine, kLiftSeconds);
}

// The shared end of both chains: MoveTree and moveTreeInTruck each schedule it.
void TruckTrigger::CloseMachine() {
    stage::play(stage::Channel::LoopEffect, &SoundManager::craneSound);
    turnClaws(0);
    callLater(&TruckTrigger::EnableController, kAfterClaws);
}

void TruckTrigger::drop(SceneObject& truck) {
    TimberLoaderManager& m = *manager;
    // The pulse can stop anywhere between 0.7 and 0.72. The rest scale is restored before the tree
    // joins the truck, since a child scales along with its parent.
    tweens(*this).stopAll(truck);
    truck.transform().setLocalScale({kRestScale, kRestScale, kRestScale});
    ++treesCollectionCounter;
    truck.get<engine::BoxCollider>().setEnabled(false);
    lockControls();
    turnClaws(kClawOpen);
    callLater(&TruckTrigger::moveTreeInTruck, kAfterClaws);
    otherObj = &truck;
    SceneObject& tree = object().child(0);
    tree.setParent(&truck, true);
    // Done before the loop below, so the delivered tree's collider stays off while those of the
    // remaining trees come on.
    std::erase_if(m.cuttedTrees,
                  [&](const engine::Ref<SceneObject>& t) { return t.get() == &tree; });
    for (auto& t : m.cuttedTrees)
        t->get<engine::BoxCollider>().setEnabled(true);
}

void TruckTrigger::moveTreeInTruck() {
    SceneObject& truck = *otherObj;
    // Finds the tree as the truck's last child, so nothing else may be parented to the truck
    // between drop() and this call.
    SceneObject& tree = truck.child(truck.childCount() - 1);
    constexpr int kSpots = static_cast<int>(std::size(kInBedAt));
    // drop() has already raised the count: the first tree comes with 1 and gets spot 0, the third
    // gets spot 2, and the clamp would keep a further one on the last spot.
    const int spot = std::clamp(treesCollectionCounter - 1, 0, kSpots - 1);
    tweens(*this).moveTo(
        tree, {.to = kInBedAt[spot], .time = kPlaceSeconds, .ease = "linear", .local = true});
    tweens(*this).rotateTo(
        tree, {.to = {0, 0, kInBedAngle}, .time = kPlaceSeconds, .ease = "linear", .local = true});
    tweens(*this).scaleTo(
        tree,
        {.to = {kInBedScale, kInBedScale, kInBedScale}, .time = kPlaceSeconds, .ease = "linear"});
    callLater(&TruckTrigger::CloseMachine, kAfterPlace);
    tree.get<engine::SpriteRenderer>().sortingOrder = kInBedOrder;
}

void TruckTrigger::EnableController() {
    TimberLoaderManager& m = *manager;
    // grab() switches a tree's guide off, so the guides still active mark the trees left to fetch;
    // a guide's parent is the tree that pulses.
    for (auto& line : m.treeLines)
        if (line && line->activeInHierarchy())
            tweens(*this).scaleTo(*line->parent(),
                                  {.to = {kTreePulseScale, kTreePulseScale, kTreePulseScale},
                                   .time = kPulseSeconds,
                                   .ease = "linear",
                                   .loop = engine::LoopMode::PingPong});
    stage::stop(stage::Channel::LoopEffect);
    // Reached after a grab as well as after a drop. Only drop() raises the count, so the drive-off
    // starts with the last tree already in the bed.
    if (treesCollectionCounter < kTrees) {
        m.buttonsCanvas->setActive(true);
        return;
    }
    m.buttonsCanvas->setActive(false);
    drive::look(*m.fowardButton, -1);
    drive::look(*m.backwardButton, 1);
    for (std::size_t arrow = 0; arrow < 4; ++arrow)
        m.joyStick->child(arrow).transform().setLocalScale({1, 1, 1});
    object().get<engine::BoxCollider>().setEnabled(false);
    m.smokePs->setActive(true);
    stage::play(stage::Channel::Loop2, &SoundManager::truckEnginSound);
    // The tween moves the truck, but the next step is a method of this script, so this object is
    // named as the completion target. The loader starts only once the truck has arrived, which
    // makes two drives of 4 s before the scene changes.
    tweens(*this).moveTo(*m.dropSideTruck,
                         {.to = kDropSideGoal,
                          .time = kDriveOffSeconds,
                          .ease = "linear",
                          .onComplete = engine::methodName(&TruckTrigger::moveTimberLoaderTruck),
                          .onCompleteTarget = engine::Ref<SceneObject>(object())});
    m.dropSideTruck->get<ViberateObj>().setEnabled(true);
    for (std::size_t wheel : kDropSideWheels)
        m.dropSideTruck->child(wheel).get<TyresRotater>().setEnabled(true);
}

void TruckTrigger::moveTimberLoaderTruck() {
    TimberLoaderManager& m = *manager;
    tweens(*this).moveTo(*m.timeberLoaderTruck,
                         {.to = kLoaderGoal,
                          .time = kDriveOffSeconds,
                          .ease = "linear",
                          .onComplete = engine::methodName(&TruckTrigger::loadwashingScene),
                          .onCompleteTarget = engine::Ref<SceneObject>(object())});
    drive::shake(*m.timeberLoaderTruck, true);
    drive::spinWheels(*m.timeberLoaderTruck, kLoaderWheels, drive::kForwardSpin);
}

void TruckTrigger::loadwashingScene() {
    changeScene(engine(), SelectionManager::shwoRedTruckWashingScene
                              ? scenes::kWashingDropSide
                              : scenes::kWashingTimberLoader);
}

}  // namespace game
