// The assembling stage, the first of every truck trip: the truck stands as dark shadows of its
// parts, the loose parts lie in a tray, and the child drags each part onto its shadow (parts that
// look the same, such as the wheels, fit any free shadow of their picture). A part let go anywhere
// else flies back to its tray slot. When the last part is in, the truck idles,
// starts its engine, drives to the finish and the trip goes on to the truck's refuelling scene.
// After 3 s without a pick-up a pointing hint glides one tray part to its place.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {
class Animation;
class ParticleEffect;
class SpriteRenderer;
}  // namespace engine

namespace game {

class AssemblingManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// The tray, named "Grid": its children are the parts still to place, in tray order.
    Object grid;
    /// The UI layer a part is moved under while dragged, out of the tray.
    Object canvas;
    /// The truck; its parent's animation runs during the wait before the drive-off.
    Object selectedTruck;
    /// Where the finished truck drives to (world position).
    Object truckFinalPos;
    /// Pieces of the truck with no tray part; opaque white once the truck is complete.
    std::vector<engine::Ref<engine::SpriteRenderer>> extraParts;
    /// Bursts; one drawn at random plays at each placed part.
    std::vector<engine::Ref<engine::ParticleEffect>> hitParticles;
    /// Parts that complete the truck: the number of tray parts.
    int trucksPartCounter = 0;
    /// Parts placed so far.
    int counterIncrement = 0;
    /// The part being dragged, or none.
    Object SelectedReference;
    /// World position of the dragged part when it was picked up.
    engine::Vec3 initialPos{};

private:
    /// The dragged part's sibling index in the tray when it was picked up.
    int indexOfGrid = 0;
    /// The dragged part's position minus the finger's world point at the press: the part stays
    /// under the finger at the point that was pressed.
    engine::Vec3 grabOffset{};

public:
    /// Seconds since the current hint target was chosen.
    float handAimCounter = 0;
    /// The tray part whose pointing hint shows when the child is idle, or none.
    Object indicatorObject;

    /// Seconds from MoveTruck to the engine start, from there to the driving sound, from
    /// MoveTruck to the drive, and of the drive (the scene changes when it ends).
    static constexpr float kEngineStartDelay = 0.5f;
    static constexpr float kMovingSoundDelay = 1;
    static constexpr float kDriveDelay = 6;
    static constexpr float kDriveSeconds = 5;

    static void describe(engine::ScriptType<AssemblingManager>& t);

    /// The last part is in: the wait, the engine start and the drive-off begin.
    void MoveTruck();
    void ShowInt();
    void MoveNowTruck();
    void PlaySoundEngineStart();
    void PlayTruckMovingSound();
    /// Goes on to the truck's refuelling scene (through the loading screen).
    void loadNextScene();

    /// Makes the tray part at index ceil(c/2) of the c left (the only one when c is 1) the hint
    /// target; with an empty tray the target stays as it is.
    void chooseHintTarget();

protected:
    void onStart() override;
    void onFrame() override;

private:
    void pickUp(engine::SceneObject& part);
    void putBack(engine::SceneObject& part);
    engine::Animation& truckAnimation() const;
};

}  // namespace game
