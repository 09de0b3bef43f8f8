/*
 * Tweens one axis of an element's anchored position by giving the tween system a getter and a
 * setter for it. Both look the rectangle up on every call, so a destroyed one reads as 0 and
 * ignores writes.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

float& component(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

TweenHandle tweenAnchoredPosition(TweenSystem& tweens, RectTransform& element, int axis, float to,
                                  float seconds, std::string_view ease) {
    // component treats anything but 0 and 1 as z, so an axis such as 3 is refused here with an
    // empty handle.
    if (axis < 0 || axis > 2) return {};
    // The tween ends with the element's object; the rectangle may go before it.
    Ref<RectTransform> rect(element);
    auto get = [rect, axis]() -> float {
        RectTransform* r = rect.get();
        if (!r) return 0;
        Vec3 a = r->anchoredPosition();
        return component(a, axis);
    };
    auto set = [rect, axis](float v) {
        RectTransform* r = rect.get();
        if (!r) return;
        // Rereading the whole vector keeps changes made to the other axes meanwhile.
        Vec3 a = r->anchoredPosition();
        component(a, axis) = v;
        r->setAnchoredPosition(a);
    };
    return tweens.uiTweenValue(element.object(), get, set, to, seconds, ease);
}

}  // namespace engine
