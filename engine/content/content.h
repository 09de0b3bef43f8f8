// The game's content as an engine module: the asset catalogue, the scene loader, and one scene of
// the engine's catalogue per file under <assets>/scenes/.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset_catalogue.h"
#include "engine/content/scene_loader.h"
#include "engine/core/module.h"

namespace engine {

/// The build settings: texts (one entry) and lists of texts, by key.
using BuildSettings = std::map<std::string, std::vector<std::string>, std::less<>>;

/// Reads the build settings file's text: an object of texts, lists of texts and switches (true or
/// false, kept as those texts); other values are ignored. Throws ContentError naming `file` for
/// text that is not such an object.
BuildSettings parseBuildSettings(std::string_view text, const std::string& file);

class Content : public Module {
public:
    /// `assetRoot` holds sprites/, sounds/, scenes/ and prefabs/ (the build's assets folder).
    Content(Engine& engine, std::filesystem::path assetRoot);

    AssetCatalogue& assets() { return assets_; }
    SceneLoader& loader() { return loader_; }
    const std::filesystem::path& root() const { return root_; }

    /// Adds every <assets>/scenes/<name>.json to the engine's scene catalogue under <name>; the
    /// file is read each time the scene loads. Returns the names added.
    std::vector<std::string> registerScenes();
    /// A new instance of a prefab; it wakes at once. Throws ContentError.
    SceneObject& instantiate(const std::string& prefab, SceneObject* parent = nullptr);

    /// A text of the build settings (<assets>/settings.json), or `fallback` when it has none.
    std::string buildSetting(std::string_view key, std::string fallback = {}) const;
    /// A switch of the build settings, or `fallback` when it has none; any value but true or false
    /// is an error line naming the key, and `fallback` holds.
    bool buildFlag(std::string_view key, bool fallback) const;
    /// Makes the build setting read `value` from now on, as a build whose settings said so would
    /// (scenarios and tests; what was read from it before stays as it was).
    void overrideBuildSetting(std::string_view key, std::string value);
    /// A list of texts of the build settings; empty when it has none.
    std::vector<std::string> buildSettingList(std::string_view key) const;

private:
    std::filesystem::path root_;
    BuildSettings buildSettings_;
    AssetCatalogue assets_;
    SceneLoader loader_;
};

}  // namespace engine
