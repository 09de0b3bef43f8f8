// A call that content wires to a UI event: target object, script type, method and an optional
// argument, e.g. the play button's click -> /Managers/Main, MainManager.loadSelectedScene
// ("2SelectionScene").
#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace engine {

class Engine;
class SceneObject;

struct Binding {
    Ref<SceneObject> target;
    std::string type;    ///< script or component type name, as registered
    std::string method;  ///< a method of that type's by-name table
    MethodArg argument;  ///< empty for methods without argument

    /// Calls the method on the target's first component of that type, inside the engine's
    /// guard. A missing target or component, or an unknown method, is one error line.
    bool invoke(Engine& engine) const;
    /// Whether a binding of this type and method would be accepted (for loaders): empty when it
    /// is, otherwise what is wrong.
    static std::string check(std::string_view type, std::string_view method, const MethodArg& arg);
};

}  // namespace engine
