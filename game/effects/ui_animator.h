// Animates a UI element in: a list of tween descriptions that move, rotate or scale it from a
// start value to an end value after a wait. The descriptions marked to play on start run every
// time the component is enabled; any description can be started by index (the menu shakes its
// title with description 1 every 3 s).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"

namespace engine {
class RectTransform;
}

namespace game {

enum class TweenType : std::int32_t { position = 0, rotation = 1, scale = 2 };
void describeEnum(engine::EnumType<TweenType>& t);

/// One tween description, filled in by the scene.
struct TweenProperties {
    TweenType tweenType = TweenType::position;
    /// Start: a world position, local Euler angles (degrees) or a local scale, by motion.
    engine::Vec3 initialVector{};
    /// End: an anchored position, world Euler angles (degrees) or a local scale, by motion.
    engine::Vec3 finalVector{};
    float waitInStart = 0;                        ///< seconds of game time before the motion
    float time = 1;                               ///< seconds the motion lasts
    std::string animationType = "easeInOutBack";  ///< ease curve by name
    bool OnStartPlay = false;                     ///< plays whenever the element is enabled
    bool SuddenMove = false;                      ///< move and rotate jump to the start value first
    static void describe(engine::RecordType<TweenProperties>& t);
};

class UIAnimator : public engine::Script {
public:
    std::vector<TweenProperties> tweenProperties;

    static void describe(engine::ScriptType<UIAnimator>& t);

    /// Starts description i by its motion; it does not stop what already runs on the element.
    void PlayTween(int i);
    engine::Sequence TweenPosition(TweenProperties p);
    engine::Sequence TweenRotation(TweenProperties p);
    engine::Sequence TweenScale(TweenProperties p);

protected:
    void onEnable() override;

private:
    engine::Ref<engine::RectTransform> rectTransform{"rectTransform"};
};

}  // namespace game
