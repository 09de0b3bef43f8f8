// A UI layer: everything below it (up to a nested canvas) is drawn and hit-tested together, at
// the place its sorting order gives among all canvases. A root canvas (no canvas above it) is
// kept on the main camera, 1920 x 1080 reference pixels at the camera's units per pixel.
#pragma once

#include "engine/core/component.h"

namespace engine {

template <class T>
class Type;

// Nothing derives from it: the lookups of the frame find it by its exact type.
class Canvas final : public Component {
public:
    /// Higher draws later (on top) and is hit first; ties go by hierarchy order.
    int sortingOrder = 0;

    static void describe(Type<Canvas>& t);

    /// No canvas above it in the hierarchy.
    bool isRoot() const;
};

}  // namespace engine
