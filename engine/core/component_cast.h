// A component as its exact type, found without dynamic_cast: every component knows the type
// table it was made with, so the test is one pointer comparison. For the frame's hot paths
// (drawing, layout), on types that nothing derives from.
#pragma once

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

/// The component as a T when it was made as exactly a T, otherwise null.
template <class T>
const T* exactly(const Component& c) {
    static const TypeInfo* const type = &typeInfo<T>();
    return &c.typeInfo() == type ? static_cast<const T*>(&c) : nullptr;
}

}  // namespace engine
