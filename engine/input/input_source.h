// Where the input module gets raw pointer, touch and key events from: the desktop backend, or a
// scripted source that tests and the scenario driver fill in exactly.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

/// The mouse's pointer id; touches use their own finger ids (any other value).
inline constexpr int kMousePointer = 0;

/// One raw event, in the order it happened. Positions are reference pixels (1920 x 1080, origin
/// at the bottom left): the backend undoes the window's letterboxing.
struct InputEvent {
    enum class Type {
        PointerDown,  ///< the mouse's primary button or a finger went down at `position`
        PointerMove,  ///< it moved (for the mouse also while no button is down)
        PointerUp,    ///< it went up at `position`
        BackDown,     ///< the device back key (Escape on the desktop) went down
        BackUp,
        FocusLost,  ///< the app lost focus or went to the background: everything is released
    };
    Type type = Type::PointerMove;
    int pointer = kMousePointer;
    Vec2 position{};
};

/// A source of raw events. The input module polls it once a frame, in step 2 of the frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Appends the events that arrived since the last poll, oldest first.
    virtual void poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
