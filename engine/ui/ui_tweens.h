// UI-element tweens of the anchored position, one axis at a time (rotation and scale of UI
// elements are TweenSystem::uiRotateTo and uiScaleTo).
#pragma once

#include <string_view>

#include "engine/tween/tween_system.h"

namespace engine {

class RectTransform;

/// Tweens one axis (0 x, 1 y, 2 z) of the element's anchored position from its value now to
/// `to`, over `seconds` of scaled time with a named ease. Ends with the element.
TweenHandle tweenAnchoredPosition(TweenSystem& tweens, RectTransform& element, int axis, float to,
                                  float seconds, std::string_view ease);

}  // namespace engine
