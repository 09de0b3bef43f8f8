// A scene: a named set of root objects; and the catalogue of scenes that can be loaded by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class SceneObject;

struct Scene {
    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;

    Scene();
    explicit Scene(std::string n);
    ~Scene();
    Scene(Scene&&) noexcept;
    Scene& operator=(Scene&&) noexcept;
};

/// Builds a scene's objects; it may throw to report broken content, and the game then stays on
/// the scene it was on.
using SceneBuilder = std::function<void(Engine&)>;

class SceneCatalogue {
public:
    /// Adds or replaces the builder for a scene name.
    void add(std::string name, SceneBuilder builder);
    bool has(std::string_view name) const { return builders_.find(name) != builders_.end(); }
    const SceneBuilder* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, SceneBuilder, std::less<>> builders_;
};

}  // namespace engine
