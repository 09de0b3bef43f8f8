// The sponge of the washing stage. The child slides it left and right along its track (its x
// held between two markers, its y fixed, at a bounded speed); every foam spot it passes is
// scrubbed, to alpha 0.6 on the first pass and 0.3 on the second. After two passes over every
// spot it is parked at the track's start and the water pipe appears.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class WashingManager;

class Drag1 : public engine::Script {
private:
    /// The sponge's position minus the pointer's world point at the press.
    engine::Vec3 offset{};
    /// The scene's manager (on the object tagged "Manager"), found when the sponge starts.
    engine::Ref<WashingManager> Manager;
    /// Foam-spot contacts so far, from 0 to 2N.
    int bubblesCounter = 0;

public:
    /// Fastest slide, in world units per second of scaled time (0.04 a frame at 60 fps).
    static constexpr float kMaxSpeed = 2.4f;
    /// The depth the sponge slides at, in front of the truck.
    static constexpr float kTrackDepth = -1;
    /// A spot's alpha after its first and its second scrub.
    static constexpr float kFirstScrub = 0.6f;
    static constexpr float kSecondScrub = 0.3f;

    static void describe(engine::ScriptType<Drag1>& t);

    /// Where the sponge goes from `from` in a frame of `seconds`, towards the pointer's world
    /// point plus the grab offset `wanted`: x held between the markers' x (either way round),
    /// y kept, at most kMaxSpeed x seconds.
    static engine::Vec3 slide(engine::Vec3 from, engine::Vec3 wanted, float markerA, float markerB,
                              float seconds);

protected:
    void onStart() override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    void onTriggerEnter(engine::Component& other) override;

private:
    void finish();
};

}  // namespace game
