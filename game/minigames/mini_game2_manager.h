// The wrecking-ball mini-game: two held arrows slide the hook along its rail at a steady speed
// through 2D physics, and the ball that hangs from it swings into the house. The hook is a
// dynamic body while an arrow is held and a kinematic one, at rest, after every release.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {
class ParticleEffect;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

class Viberator;

class MiniGame2Manager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// World units per second of the hook while an arrow is held.
    static constexpr float kHookSpeed = 2;
    /// Local scales of the arrows, pressed and released; the forward arrow is drawn negated.
    static constexpr float kPressedScale = 0.7f;
    static constexpr float kReleasedScale = 0.83f;

    Object winPanel;      ///< hidden at first; its buttons leave the game
    Object hand1;         ///< the pointing hint at fowardButton, shown at first
    Object blackLayer;    ///< the dimming overlay behind the hint, shown at first
    Object backButton;    ///< moves the hook left; its image takes no hits until the first press
    Object fowardButton;  ///< moves the hook right; drawn at a negative scale
    Object house;         ///< the whole house, hidden on the tenth hit
    Object brokenHouse;   ///< the rubble, shown on the tenth hit
    engine::Ref<engine::ParticleEffect> hitPs;                     ///< the dust of a hit
    std::vector<engine::Ref<engine::SpriteRenderer>> houseCracks;  ///< transparent at first
    std::vector<engine::Ref<Viberator>> houseParts;                ///< disabled at first
    engine::Ref<engine::Rigidbody2D> hook;                         ///< the ball hangs from it

    static void describe(engine::ScriptType<MiniGame2Manager>& t);

    /// The press of fowardButton: the hook moves right (the first press also ends the hint).
    void MoveBackWithVelocity();
    /// The press of backButton: the hook moves left.
    void MoveFowardWithVelocity();
    /// The release of either arrow, and the tenth hit: the hook stops dead.
    void StopMotion();
    /// The win panel's buttons: the click, time scale 1, and `sceneName` through the loading
    /// screen.
    void loadSelectedScene(std::string sceneName);

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    bool isBackMoving = false;
    bool isFowardMoving = false;
    bool fowardClickedOnce = false;
};

}  // namespace game
