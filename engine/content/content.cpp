/*
 * Ties an asset folder to the engine: it indexes the art and sound, reads the build settings and
 * offers the scene files to the scene list. Construction does the first two; registerScenes() then
 * adds one callback per scene file, and the loader builds a scene only when its callback is
 * called. Build settings are kept as lists of texts under a key, a single value being a list of
 * one, and the getters all read that same map. An unreadable settings file or scenes folder is
 * logged and does not stop the game.
 */
#include "engine/content/content.h"

#include <nlohmann/json.hpp>

#include "engine/content/content_error.h"
#include "engine/content/ui_keys.h"
#include "engine/core/engine.h"

namespace engine {
namespace fs = std::filesystem;

// {"a": "x", "b": true, "c": ["p", 3], "d": 5} gives a = {"x"}, b = {"true"}, c = {"p"} and no d:
// numbers, nulls and nested objects are dropped silently.
BuildSettings parseBuildSettings(std::string_view text, const std::string& file) {
    const nlohmann::json settings = parseJsonText(text, file);
    if (!settings.is_object())
        throw ContentError(file, "", "the build settings are an object of texts and lists");
    BuildSettings out;
    for (const auto& [key, value] : settings.items()) {
        if (value.is_string()) out[key] = {value.get<std::string>()};
        // A switch of the build reads back as the text "true" or "false".
        if (value.is_boolean()) out[key] = {value.get<bool>() ? "true" : "false"};
        // The key is created by its first text, so an empty list leaves it absent and readers get
        // their fallback.
        if (value.is_array())
            for (const auto& item : value)
                if (item.is_string()) out[key].push_back(item.get<std::string>());
    }
    return out;
}

// The loader's path is made from root_, so root_ must be declared before loader_ in the class.
Content::Content(Engine& engine, fs::path assetRoot)
    : Module(engine), root_(std::move(assetRoot)), loader_(assets_, root_ / "prefabs") {
    registerUiContentKeys();
    assets_.scan(root_, &engine.log());
    std::error_code ec;
    const fs::path settingsFile = root_ / "settings.json";
    // With ec a failing check does not throw; it counts as no file, and nothing is logged.
    if (fs::exists(settingsFile, ec)) {
        try {
            buildSettings_ =
                parseBuildSettings(readContentFile(settingsFile), settingsFile.string());
        } catch (const std::exception& e) {
            engine.log().error(std::string("build settings ignored, the defaults stay: ") +
                               e.what());
        }
    }
}

// A list of two or more texts gives the fallback, as a missing key does.
std::string Content::buildSetting(std::string_view key, std::string fallback) const {
    auto it = buildSettings_.find(key);
    return it == buildSettings_.end() || it->second.size() != 1 ? fallback : it->second.front();
}

// Only the exact texts "true" and "false" count; "True" or "1" logs an error and gives the
// fallback, while a missing key gives it silently.
bool Content::buildFlag(std::string_view key, bool fallback) const {
    auto it = buildSettings_.find(key);
    if (it == buildSettings_.end()) return fallback;
    if (it->second.size() == 1 && it->second.front() == "true") return true;
    if (it->second.size() == 1 && it->second.front() == "false") return false;
    engine().log().error("build setting '" + std::string(key) + "' is neither true nor false; " +
                         (fallback ? "taken as true" : "taken as false"));
    return fallback;
}

// Replaces the whole entry, so a list becomes a single text.
void Content::overrideBuildSetting(std::string_view key, std::string value) {
    buildSettings_[std::string(key)] = {std::move(value)};
}

std::vector<std::string> Content::buildSettingList(std::string_view key) const {
    auto it = buildSettings_.find(key);
    return it == buildSettings_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> Content::registerScenes() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ / "scenes", ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const fs::path file = entry.path();
        const std::string name = file.stem().string();
        // The callback captures this, so the Content must outlive the registered scenes; the path
        // is copied.
        engine().scenes().add(name, [this, file](Engine& e) { loader_.buildScene(e, file); });
        names.push_back(name);
    }
    // If the folder cannot be opened the loop has no entries, and the names come back empty.
    if (ec)
        engine().log().error("cannot read the scenes folder " + (root_ / "scenes").string() + ": " +
                             ec.message());
    return names;
}

SceneObject& Content::instantiate(const std::string& prefab, SceneObject* parent) {
    return loader_.instantiate(engine(), prefab, parent);
}

}  // namespace engine
