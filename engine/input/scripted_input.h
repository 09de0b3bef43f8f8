// An input source filled in by code: tests and the scenario driver press, drag and release the
// pointer and the back key exactly. Events queue up and are read by the next frame.
#pragma once

#include <vector>

#include "engine/input/input_source.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    /// The pointer (mouse unless a finger id is given) goes down at a reference-pixel point.
    void press(Vec2 at, int pointer = kMousePointer) {
        push(InputEvent::Type::PointerDown, at, pointer);
    }
    /// Moves it (a drag while it is down).
    void moveTo(Vec2 to, int pointer = kMousePointer) {
        push(InputEvent::Type::PointerMove, to, pointer);
    }
    /// Goes up where it was last put.
    void release(int pointer = kMousePointer);
    /// Moves it to `at` and lets go there.
    void releaseAt(Vec2 at, int pointer = kMousePointer) {
        push(InputEvent::Type::PointerUp, at, pointer);
    }
    /// Down and up: the module reports the press in one frame and the release in the next.
    void tap(Vec2 at, int pointer = kMousePointer) {
        press(at, pointer);
        releaseAt(at, pointer);
    }
    /// The device back key goes down / up.
    void backDown() { push(InputEvent::Type::BackDown, {}, 0); }
    void backUp() { push(InputEvent::Type::BackUp, {}, 0); }
    /// Back key down and up (pressed one frame, released the next).
    void back() {
        backDown();
        backUp();
    }
    /// The app loses focus: everything held is released, and no click comes of it.
    void loseFocus() { push(InputEvent::Type::FocusLost, {}, 0); }

    /// Hands over every queued event (the input module keeps back what must wait a frame).
    void poll(std::vector<InputEvent>& out) override;
    /// Nothing queued since the last poll.
    bool empty() const { return queue_.empty(); }

private:
    void push(InputEvent::Type type, Vec2 at, int pointer);

    std::vector<InputEvent> queue_;
    std::vector<std::pair<int, Vec2>> last_;  // where each pointer was last put
};

}  // namespace engine
