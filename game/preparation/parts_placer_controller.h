// One tray part of the assembling stage. While the child drags it, a ray from the camera through
// the dragged part looks for a free shadow of the part's picture: its own, and those of the tray
// parts that look the same (the wheels), are the only shadows whose colliders are on. When it
// finds one, the part is placed: the shadow becomes the finished piece, a cheer and a sparkle
// burst go off, and the last part starts the drive-off. A part placed on a look-alike's shadow
// takes that shadow's place: the look-alike gets the shadow (and the hint mark) that is left.
//
// The part's children: 0 the hint figure (its sprite's name is the part's identity), 1 the
// picture while dragged, 2 the picture in the tray.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/physics_3d.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class AssemblingManager;

class PartsPlacerController : public engine::Script {
public:
    /// The layers the drop ray may hit: the shadows' layer.
    int CurrentlySelectedLayer = 0;
    /// This part's shadow on the truck; it carries a 3D box collider, off at rest.
    engine::Ref<engine::SpriteRenderer> respectiveShadow;

private:
    /// The last drop ray's hit.
    engine::RaycastHit hit;
    /// The scene's manager (on the object tagged "Manager"), found when the part starts.
    engine::Ref<AssemblingManager> Manager;

public:
    /// Picked up from the tray and being dragged.
    bool StartWorking = false;

    /// A shadow at rest, while its own part is dragged, and once its part is placed.
    static constexpr engine::Color kShadowRest{0, 0, 0, 0.5f};
    static constexpr engine::Color kShadowLit{1, 1, 1, 0.5f};
    static constexpr engine::Color kPlaced{1, 1, 1, 1};

    static void describe(engine::ScriptType<PartsPlacerController>& t);

    /// Picked up (true) or put back (false): the shadow, and those of the look-alikes, light up
    /// with their colliders on, or go back to rest with them off; the tray face and tray picture
    /// hide while the dragged picture shows, or the other way round.
    void setDragged(bool dragged);

    /// The tray parts, this one left out, whose picture is this part's (their shadows are free).
    std::vector<PartsPlacerController*> lookAlikes() const;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void place(engine::SceneObject& selected, engine::SceneObject& shadow);
    static void lightShadow(engine::SpriteRenderer& shadow, bool lit);
};

}  // namespace game
