// Builds scene objects from content files. A scene file is {"objects": [object, ...]}; a prefab
// file is one object. An object:
//
//   { "name": "Play", "tag": "Untagged", "layer": 0, "active": true,
//     "transform": {"position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z] | s},
//     "rect": {...},                       (UI objects: see the handlers registered for "rect")
//     "components": [{"type": "Image", "enabled": true, "sprite": "common/button_play"}, ...],
//     "children": [object, ...] }
//
// or a prefab instance: { "prefab": "trucks/cement_mixer", the same keys for its root,
// "override": {"<path in the prefab>": {object keys; "components": {"Type": {fields}}}},
// "children": [more objects] } (an override's own "children" adds objects under that part, after
// its prefab children).
//
// A prefab may take parameters: its root declares them, "parameters": {"sprite": null,
// "angle": 0} (null: every instance must give it; otherwise the default), and any text in the
// prefab written "${sprite}" becomes the value an instance gives in "with": {"sprite":
// "truck_parts/truck_wheel"}, whatever its kind (a text, a number, a list such as a size). A mark
// among other characters, "${shadow}/HintMark", splices in a text or a number; "$${" is a plain
// "${". An instance giving an unknown parameter or leaving out a required one is refused, as is a
// prefab using one it does not declare. Parameters are filled in before anything is built, so
// they reach every part, field and reference of the instance (an absolute path given as a
// parameter leads into the file that uses the prefab); overrides then apply as usual.
//
// Field values follow their reflected types (value_io.h). Object references are paths: "/A/B"
// from the roots of the file being built, "." the object itself, "Child/Grandchild" or
// "../Sibling" relative to the object the component sits on, "Name#2" the third child of that
// name. Every fault is a ContentError naming the file, the JSON pointer and what was expected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetCatalogue;
class Engine;
class SceneObject;
struct ValueReader;

class SceneLoader {
public:
    /// Handles an extra object key (such as "rect") for an object being built; it runs before
    /// the object's components are added.
    using KeyHandler = std::function<void(SceneObject&, const nlohmann::json&, ValueReader&,
                                          const std::string& pointer)>;
    /// Handlers shared by every loader; libraries add theirs when they register their types.
    static void addKeyHandler(std::string key, KeyHandler handler);
    /// Checks a field's value once it is read (the field's address); a non-empty answer says
    /// what is wrong, and the content is refused with it.
    using FieldCheck = std::function<std::string(const void* value)>;
    static void addFieldCheck(std::string type, std::string field, FieldCheck check);

    SceneLoader(AssetCatalogue& assets, std::filesystem::path prefabDir);
    ~SceneLoader();

    /// Builds every object of a scene file as roots of the scene the engine is building (or
    /// playing). Throws ContentError; objects made before the fault are the caller's to discard
    /// (the engine does so for a scene build).
    void buildScene(Engine& engine, const std::filesystem::path& file) const;
    /// Builds a scene from JSON already in memory; `file` names it in messages.
    void buildScene(Engine& engine, const nlohmann::json& scene, const std::string& file) const;
    /// Makes an instance of a prefab under `parent` (null: a root); it wakes when built.
    SceneObject& instantiate(Engine& engine, const std::string& prefab, SceneObject* parent) const;

private:
    class Build;
    const nlohmann::json& prefab(const std::string& name, const std::string& file,
                                 const std::string& pointer) const;

    AssetCatalogue& assets_;
    std::filesystem::path prefabDir_;
    mutable std::map<std::string, std::unique_ptr<nlohmann::json>> prefabs_;
};

/// Content is far shallower than this; deeper values are refused before they can exhaust the
/// stack of anything that walks them.
inline constexpr std::size_t kMaxJsonDepth = 256;
/// Objects nested in each other (children and prefab instances together).
inline constexpr std::size_t kMaxObjectDepth = 64;
/// Objects one scene file (with the prefabs it uses) may make. A file that writes more is
/// refused while it is being parsed, as soon as the list that passes the limit is read.
inline constexpr std::size_t kMaxSceneObjects = 50'000;
/// The largest content file read (the scenes are tens of kilobytes); a larger one is refused
/// before it is read.
inline constexpr std::uintmax_t kMaxContentFileBytes = 16u * 1024 * 1024;

/// Reads a JSON file; a ContentError on a missing file, one over kMaxContentFileBytes, a syntax
/// error (with line and column), a number beyond double range, values nested deeper than
/// kMaxJsonDepth or a list of more than kMaxSceneObjects objects, with the JSON pointer of the
/// place.
nlohmann::json readJsonFile(const std::filesystem::path& file);
/// A content file's text; a ContentError when it is missing, a folder, unreadable or over
/// kMaxContentFileBytes.
std::string readContentFile(const std::filesystem::path& file);
/// The same for text already in memory; `file` names it in messages.
nlohmann::json parseJsonText(std::string_view text, const std::string& file);
/// Whether a name given in content ("trucks/cement_mixer") stays inside its asset folder: relative,
/// segments separated by '/', none empty, "." or "..".
bool isAssetName(std::string_view name);

}  // namespace engine
