// Object paths, the one way content, the engine and scenarios name an object by where it is:
// "/A/B/C" by names from a root, "B#2" for the third child named B, and relative to an object
// "." (itself), ".." (its parent) and "A/B".
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

namespace object_path {

/// One step of a path: a name and which of the same-named siblings (0 the first).
struct Step {
    std::string_view name;
    std::size_t nth = 0;
};

/// "Name" or "Name#k" with k a plain decimal; "#" followed by anything else is part of the
/// name. An index past any real count ("#99999999999999999999") is kept as the largest index,
/// which no object has.
Step parseStep(std::string_view segment);

/// Whether to pass over objects already marked for destroying.
enum class Destroyed { Skip, Include };

/// The step's object among `level`, or null.
SceneObject* pick(const std::vector<SceneObject*>& level, Step step, Destroyed destroyed);
/// The same among an object's children, with no copy of them.
SceneObject* pickChild(const SceneObject& parent, Step step, Destroyed destroyed);

/// How a walk finds a step's object among an object's children, when not by scanning them (the
/// scene loader looks names up in an index, so resolving a large file stays linear).
using ChildPicker = std::function<SceneObject*(SceneObject& parent, Step step)>;

/// Walks "A/B#2/.." from `from` ("." and empty steps stay, ".." goes up); null when a step
/// finds nothing, and when ".." would leave `top` (a prefab instance's own root, say).
SceneObject* walk(SceneObject* from, std::string_view path, Destroyed destroyed,
                  const SceneObject* top = nullptr, const ChildPicker& pickChild = {});

/// Picks the object of an absolute path's first step among the roots, or none.
using RootPicker = std::function<SceneObject*(Step step)>;

/// An absolute path "/A/B": its first step picked among the roots, the rest walked from there.
SceneObject* find(std::string_view path, const RootPicker& pickRoot, Destroyed destroyed);

}  // namespace object_path
}  // namespace engine
