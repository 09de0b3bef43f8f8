// Marks a UI element that the pointer drags and drops on world objects. A press on the element
// (any graphic of it or below it that takes hits) goes to the element's own scripts rather than
// to buttons: onPointerDown, onPointerDrag every held frame, onPointerUp on release, and the UI's
// current selection becomes the element. When the pointer goes up (not a forced release), the
// world collider under it, nearest first and never one of the element's own, gets onDrop with
// the element, before the element gets onPointerUp. The element needs no collider of its own.
#pragma once

#include "engine/core/component.h"

namespace engine {

class Draggable : public Component {};

}  // namespace engine
