// A pressable UI control: interactable flag, click bindings and a colour tint by state. A press
// on it makes it the UI's current selection; a release over it clicks it.
#pragma once

#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class Type;

class Button : public Component {
public:
    /// Off: the button is neither selected nor clicked (and shows the disabled tint).
    bool interactable = true;
    /// Called, in order, when a press on the button is released over it.
    std::vector<Binding> onClick;
    /// Multiplied into the Image on the button's object by state; white changes nothing.
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{1, 1, 1, 1};
    Color disabledColor{1, 1, 1, 1};

    static void describe(Type<Button>& t);

    /// Held down by the pointer since a press on it.
    bool pressed() const { return pressed_; }
    /// The tint of the current state: disabled, pressed or normal.
    Color tint() const;

private:
    friend class UiSystem;
    bool pressed_ = false;
};

}  // namespace engine
