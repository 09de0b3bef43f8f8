// The pointing hint: while the component is enabled its object's child 0 (a hand, or a picture of
// the thing to move) glides from its rest point to a target again and again. Disabling it hides
// the figure back at the object's origin.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class IndicatorManager : public engine::Script {
public:
    /// The target point; read each time the component is enabled.
    engine::Ref<engine::SceneObject> finalPos{"finalPos"};

    static void describe(engine::ScriptType<IndicatorManager>& t);

    /// Seconds of one glide from the rest point to the target.
    static constexpr float kGlideSeconds = 1.5f;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
