/*
 * Resolves path text to scene objects, one slash-separated step at a time. find hands the first
 * step to the caller's root picker and the remainder to walk, which descends through the caller's
 * child picker or, without one, by scanning children. Each Step is a view into the path text, so
 * that text must outlive it.
 */
#include "engine/core/object_path.h"

#include <charconv>
#include <limits>

#include "engine/core/scene_object.h"

namespace engine::object_path {

Step parseStep(std::string_view seg) {
    Step step{seg, 0};
    // Splitting at the last '#' makes "A#1#2" the name "A#1" with index 2.
    const auto hash = seg.rfind('#');
    if (hash == std::string_view::npos) return step;
    const std::string_view digits = seg.substr(hash + 1);
    if (digits.empty()) return step;
    for (char c : digits)
        if (c < '0' || c > '9') return step;  // not an index: part of the name
    std::size_t k = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // from_chars leaves k at 0 on overflow, which would wrongly select the first sibling.
    if (ec == std::errc::result_out_of_range) k = std::numeric_limits<std::size_t>::max();
    step.name = seg.substr(0, hash);
    step.nth = k;
    return step;
}

SceneObject* pick(const std::vector<SceneObject*>& level, Step step, Destroyed destroyed) {
    std::size_t seen = 0;
    for (SceneObject* o : level) {
        if (destroyed == Destroyed::Skip && o->markedForDestroy()) continue;
        if (o->name() != step.name) continue;
        // Only objects that passed both tests are counted, so under Skip a marked B does not use
        // up an index.
        if (seen++ == step.nth) return o;
    }
    return nullptr;
}

SceneObject* pickChild(const SceneObject& parent, Step step, Destroyed destroyed) {
    std::size_t seen = 0;
    for (std::size_t i = 0, n = parent.childCount(); i < n; ++i) {
        SceneObject& o = parent.child(i);
        if (destroyed == Destroyed::Skip && o.markedForDestroy()) continue;
        if (o.name() != step.name) continue;
        if (seen++ == step.nth) return &o;
    }
    return nullptr;
}

SceneObject* walk(SceneObject* from, std::string_view path, Destroyed destroyed,
                  const SceneObject* top, const ChildPicker& pickChild) {
    SceneObject* at = from;
    std::size_t pos = 0;
    while (at && pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view seg = path.substr(pos, end - pos);
        if (seg == "..")
            at = at == top ? nullptr : at->parent();
        else if (!seg.empty() && seg != ".")
            at = pickChild ? pickChild(*at, parseStep(seg))
                           : object_path::pickChild(*at, parseStep(seg), destroyed);
        pos = end + 1;
    }
    return at;
}

SceneObject* find(std::string_view path, const RootPicker& pickRoot, Destroyed destroyed) {
    std::size_t pos = 0;
    while (pos < path.size() && path[pos] == '/')
        ++pos;
    if (pos >= path.size()) return nullptr;
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const Step first = parseStep(path.substr(pos, end - pos));
    SceneObject* root = pickRoot(first);
    // For "/A", end equals the size and substr(end + 1) would throw; "/A/" leaves an empty
    // remainder, for which walk returns the root.
    if (!root || end >= path.size()) return root;
    return walk(root, path.substr(end + 1), destroyed);
}

}  // namespace engine::object_path
