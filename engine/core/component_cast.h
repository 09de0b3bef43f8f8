// A component as its exact type, found without dynamic_cast: every component knows the type
// table it was made with, so the test is one pointer comparison. For the frame's hot paths
// (drawing, layout), on types that nothing derives from.
#pragma once

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/scene_object.h"

namespace engine {

/// The component as a T when it was made as exactly a T, otherwise null.
template <class T>
const T* exactly(const Component& c) {
    static const TypeInfo* const type = &typeInfo<T>();
    return &c.typeInfo() == type ? static_cast<const T*>(&c) : nullptr;
}

/// The object's first component made as exactly a T and not about to be destroyed, or null: the
/// hot-path form of SceneObject::find for types nothing derives from.
template <class T>
const T* findExactly(const SceneObject& o) {
    for (const auto& c : o.components())
        if (const T* t = exactly<T>(*c); t && !c->markedForDestroy()) return t;
    return nullptr;
}

}  // namespace engine
