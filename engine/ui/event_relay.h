// Passes a UI element's press and release to methods bound in the scene (hold-to-drive buttons:
// press starts the truck, release stops it). While the relay is disabled its button ignores
// presses altogether.
#pragma once

#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"

namespace engine {

template <class T>
class Type;

class EventRelay : public Component {
public:
    /// Called when the pointer goes down on the element.
    std::vector<Binding> onPress;
    /// Called when that pointer goes up, wherever it is then (also when the release is forced).
    std::vector<Binding> onRelease;

    static void describe(Type<EventRelay>& t);
};

}  // namespace engine
