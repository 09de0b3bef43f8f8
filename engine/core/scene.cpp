/*
 * Keeps scene builders by name and lists the names in sorted order, as the map stores them.
 */
#include "engine/core/scene.h"

#include "engine/core/scene_object.h"

namespace engine {

// These members are defined here because destroying roots needs the complete SceneObject type,
// which the header only forward-declares.
Scene::Scene() = default;
Scene::Scene(std::string n) : name(std::move(n)) {}
Scene::~Scene() = default;
Scene::Scene(Scene&&) noexcept = default;
Scene& Scene::operator=(Scene&&) noexcept = default;

void SceneCatalogue::add(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

const SceneBuilder* SceneCatalogue::find(std::string_view name) const {
    auto it = builders_.find(name);
    return it == builders_.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneCatalogue::names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : builders_)
        out.push_back(name);
    return out;
}

}  // namespace engine
