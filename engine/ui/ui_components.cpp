/*
 * Binds the UI components' fields and enum values to the names content uses for them, and holds
 * the two small queries that need more than a field read: whether a canvas is a root and which
 * tint a button shows. The strings are the contract with content, so renaming a C++ member leaves
 * them alone.
 */
#include "engine/core/component_cast.h"
#include "engine/core/describe.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draggable.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"

namespace engine {

void Canvas::describe(Type<Canvas>& t) {
    t.field("sortingOrder", &Canvas::sortingOrder);
}

// The walk starts at the parent, so the canvas's own object is not counted. A switched-off canvas
// above still makes this one nested, since enabled() is not asked.
bool Canvas::isRoot() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (findExactly<Canvas>(*p)) return false;
    return true;
}

void Graphic::describe(Type<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

void describeEnum(EnumType<FillMethod>& t) {
    t.value("none", FillMethod::None)
        .value("horizontal", FillMethod::Horizontal)
        .value("vertical", FillMethod::Vertical)
        .value("radial360", FillMethod::Radial360);
}

void Image::describe(Type<Image>& t) {
    // Graphic is named as the base, so colour and raycastTarget are described once, there, and not
    // repeated for images or texts.
    t.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

void describeEnum(EnumType<TextAlignment>& t) {
    t.value("upperLeft", TextAlignment::UpperLeft)
        .value("upperCenter", TextAlignment::UpperCenter)
        .value("upperRight", TextAlignment::UpperRight)
        .value("middleLeft", TextAlignment::MiddleLeft)
        .value("middleCenter", TextAlignment::MiddleCenter)
        .value("middleRight", TextAlignment::MiddleRight)
        .value("lowerLeft", TextAlignment::LowerLeft)
        .value("lowerCenter", TextAlignment::LowerCenter)
        .value("lowerRight", TextAlignment::LowerRight);
}

void Text::describe(Type<Text>& t) {
    t.base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment);
}

void Button::describe(Type<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);
}

// Disabled wins over pressed: a button made non-interactable while held shows disabledColor at
// once, though pressed_ stays true until the release.
Color Button::tint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void EventRelay::describe(Type<EventRelay>& t) {
    t.field("onPress", &EventRelay::onPress).field("onRelease", &EventRelay::onRelease);
}

}  // namespace engine
