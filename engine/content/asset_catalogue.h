// The art and sound the content refers to by name: sprites by their path under sprites/ without
// extension ("loading/plate", whose name is "plate"), clips by their name ("buttonClick").
// The same key always gives the very same sprite object, so content and scripts can compare
// sprites by identity as well as by name.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class Log;

class AssetCatalogue {
public:
    using ClipLoader =
        std::function<AudioClip(const std::filesystem::path& file, const std::string& name)>;

    AssetCatalogue() = default;
    /// Indexes root/sprites/**.png (with optional .json sidecars: {"pivot": [x, y],
    /// "pixelsPerUnit": n}) and root/sounds/*.wav. Faulty sidecars are logged and ignored.
    void scan(const std::filesystem::path& root, Log* log = nullptr);

    /// The sprite for a key, or null when there is none.
    Sprite sprite(std::string_view key) const;
    /// The sprite for a key that content names. For a key with no sprite: one error line, "<where>:
    /// unknown sprite '<key>'; ...", on `log` (or the scan's log), and a placeholder sprite of that
    /// name (100 x 100 pixels, drawn as a grey check) so that the scene still loads; the same
    /// placeholder each time for the same key.
    Sprite spriteOrPlaceholder(std::string_view key, std::string_view where, Log* log = nullptr);
    /// The clip for a name, loaded on first use; null when there is none or it cannot be read.
    AudioClip clip(std::string_view name);
    bool hasClip(std::string_view name) const;
    /// The clip for a name that content names. For an unknown name: one error line, "<where>:
    /// unknown sound '<name>'; ...", and null, which plays nothing.
    AudioClip clipOrSilence(std::string_view name, std::string_view where, Log* log = nullptr);

    /// Adds a sprite made elsewhere (tests, scenes built in code); returns the stored one.
    Sprite addSprite(std::string key, Sprite sprite);
    void addClip(std::string name, AudioClip clip);
    /// How clips are read from their files (the audio library provides it).
    void setClipLoader(ClipLoader loader) { clipLoader_ = std::move(loader); }

    std::vector<std::string> spriteKeys() const;
    std::vector<std::string> clipNames() const;
    /// The sprite with that id, or null.
    Sprite spriteById(std::uint32_t id) const;

private:
    struct ClipEntry {
        std::filesystem::path file;
        AudioClip clip;
        bool tried = false;
    };
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::map<std::string, Sprite, std::less<>> placeholders_;  // for keys with no sprite
    std::vector<Sprite> byId_{nullptr};
    std::map<std::string, ClipEntry, std::less<>> clips_;
    ClipLoader clipLoader_;
    Log* log_ = nullptr;
};

/// Width and height of a PNG file from its header; false when it is not a PNG.
bool readPngSize(const std::filesystem::path& file, int& width, int& height);

}  // namespace engine
