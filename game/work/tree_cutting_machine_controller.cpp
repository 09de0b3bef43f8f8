/*
 * Turns a held cutting machine into a series of timed cuts. While StartWorking is set, onFrame
 * casts a ray through the blade point, and a hit hands the tree to cut, which takes the machine
 * away from the child and moves it along the tree. When that move ends, enableMachineAgain puts
 * machine and tree into their resting states and, after the last tree, asks TimberLoaderManager
 * for the fade. The manager's SelectedReference and initialPos are shared with its drag code, so a
 * cut depends on the drag having filled them in.
 */
#include "game/work/tree_cutting_machine_controller.h"

#include "engine/animation/animation.h"
#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/effects/tool_drag.h"
#include "game/effects/viberator.h"
#include "game/services.h"
#include "game/shell/stage_kit.h"
#include "game/work/timber_loader_manager.h"

namespace game {

using engine::SceneObject;

namespace {

// The negative x mirrors the picture, so any other scale for the machine needs the same sign.
constexpr engine::Vec3 kNormalScale{-1, 1, 1};
/// The tree named "3" stands nearer the camera in the picture: the machine is drawn smaller.
constexpr engine::Vec3 kSmallScale{-0.8f, 0.8f, 0.8f};
// Raises the tree in the drawing order for the length of its cut; enableMachineAgain puts it back
// to 2.
constexpr int kCuttingOrder = 102;
constexpr int kStandingOrder = 2;
constexpr float kLeanShift = 0.2f;
constexpr float kLeanAngle = 20;

// Child indices of the machine and of a tree. They must follow the order of the children in the
// scene.
enum MachineChild : std::size_t { kHintFigure, kBladePoint, kSawChain, kSawdust };
enum TreeChild : std::size_t { kTreeLine, kCutStart, kCutEnd };

}  // namespace

void TreeCuttingMachineController::describe(engine::ScriptType<TreeCuttingMachineController>& t) {
    t.field("CurrentlySelectedLayer", &TreeCuttingMachineController::CurrentlySelectedLayer)
        .field("hit", &TreeCuttingMachineController::hit)
        .field("Manager", &TreeCuttingMachineController::Manager)
        .field("StartWorking", &TreeCuttingMachineController::StartWorking)
        .field("treesCuttingCounter", &TreeCuttingMachineController::treesCuttingCounter)
        .field("hitObj", &TreeCuttingMachineController::hitObj)
        .method("enableMachineAgain", &TreeCuttingMachineController::enableMachineAgain);
}

void TreeCuttingMachineController::onStart() {
    treesCuttingCounter = 0;
    SceneObject* manager = engine().findWithTag("Manager");
    // Without a tagged object the reference stays null and onFrame does nothing. The other methods
    // use Manager unchecked, because they run only after onFrame has passed that test.
    Manager = manager ? manager->find<TimberLoaderManager>() : nullptr;
}

void TreeCuttingMachineController::onFrame() {
    if (!StartWorking || !Manager) return;
    SceneObject* machine = Manager->SelectedReference.get();
    if (!machine) return;
    const engine::Camera* camera = engine::Camera::main(engine());
    if (!camera) return;
    // The ray starts from the blade's place on screen, not from the pointer, so the child has to
    // bring the blade itself over a tree.
    const engine::Vec3 screen =
        camera->worldToScreenPoint(machine->child(kBladePoint).transform().position());
    auto found = engine().module<engine::Physics3D>().raycastFromCamera({screen.x, screen.y},
                                                                        CurrentlySelectedLayer);
    if (!found) return;
    hit = *found;
    cut(*machine, *hit.object);
}

void TreeCuttingMachineController::cut(SceneObject& machine, SceneObject& tree) {
    TimberLoaderManager& m = *Manager;
    // Lasts for this cut only; enableMachineAgain restores the normal scale.
    if (tree.name() == "3") machine.transform().setLocalScale(kSmallScale);
    ++treesCuttingCounter;
    hitObj = &tree;
    m.paintTreeLines(TimberLoaderManager::kLineHidden);
    stage::play(stage::Channel::Loop1, &SoundManager::treeCuttingMachineSound);
    tree.get<engine::SpriteRenderer>().sortingOrder = kCuttingOrder;
    machine.get<ViberateObj>().setEnabled(true);
    machine.transform().setPosition(tree.child(kCutStart).transform().position());
    machine.child(kSawChain).setActive(true);
    machine.get<engine::Animation>().setEnabled(true);
    machine.child(kSawdust).setActive(true);
    tree.child(kTreeLine).setActive(false);
    // Keeps the blade ray from finding this tree again, so a tree counts once. The manager enables
    // the collider again for the loading phase.
    tree.get<engine::BoxCollider>().setEnabled(false);
    // The end of the move is reported to this script's object, which is where enableMachineAgain
    // is registered.
    tweens(*this).moveTo(
        machine,
        {.to = tree.child(kCutEnd).transform().position(),
         .time = kCutSeconds,
         .ease = "linear",
         .onComplete = engine::methodName(&TreeCuttingMachineController::enableMachineAgain),
         .onCompleteTarget = engine::Ref<SceneObject>(object())});
    // Stops the ray while the saw is moving; otherwise the next frame could start a second cut.
    // Dropping SelectedReference below also ends the drag, so the tween alone places the machine.
    StartWorking = false;
    machine.get<engine::Button>().interactable = false;
    m.SelectedReference = nullptr;
}

// Relies on hitObj and on the manager's initialPos, both still holding the values of the cut that
// has just ended.
void TreeCuttingMachineController::enableMachineAgain() {
    TimberLoaderManager& m = *Manager;
    SceneObject& machine = *m.cuttingMachine;
    stage::stop(stage::Channel::Loop1);
    machine.transform().setLocalScale(kNormalScale);
    IdleHint::aim(m.indicatorObject, &machine);
    SceneObject& tree = *hitObj;
    tree.get<engine::SpriteRenderer>().sortingOrder = kStandingOrder;
    machine.transform().setPosition(m.initialPos);
    machine.get<ViberateObj>().setEnabled(false);
    tweens(*this).stopAll(machine);
    machine.transform().setLocalEulerAngles({0, 0, 0});
    machine.child(kSawdust).setActive(false);
    machine.get<engine::Button>().interactable = true;
    machine.get<engine::Animation>().setEnabled(false);
    const engine::Vec3 at = tree.transform().position();
    // Moves the tree 0.2 to the left, sets z to 0 and tilts it by 20 degrees: a tree at x = 3 ends
    // at 2.8.
    tree.transform().setPosition({at.x - kLeanShift, at.y, 0});
    tree.transform().setLocalEulerAngles({0, 0, kLeanAngle});
    // After cuts one and two the machine stays ready for the next drag. The third takes back the
    // hint and the interactable state set above, so no drag can start during the wait before the
    // fade.
    if (treesCuttingCounter == kTrees) {
        IdleHint::clear(m.indicatorObject);
        machine.get<engine::Button>().interactable = false;
        m.EnableFadingImage();
    }
}

}  // namespace game
