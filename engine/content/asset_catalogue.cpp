/*
 * Indexes the sprites and sounds below an asset root and hands them out by key. The scan reads
 * just the header of each picture and notes the path of each sound; a sound is read when clip()
 * first asks for it, through the loader set beforehand. Lookups by key and by id share the same
 * stored sprite objects, so identity comparisons hold. Names that content gets wrong end in a log
 * line plus a placeholder or silence instead of an exception.
 */
#include "engine/content/asset_catalogue.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/content_error.h"
#include "engine/content/scene_loader.h"
#include "engine/content/value_io.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

// The first 24 bytes are enough: 8 of signature, 8 of chunk length and type, then width at offset
// 16 and height at offset 20.
bool readPngSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24];
    // A file shorter than 24 bytes fails here, before any byte is looked at.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != sig[i]) return false;
    auto be32 = [&](int at) {
        // PNG stores the high byte first, so bytes 0, 0, 1, 44 give 256 + 44 = 300. A top byte of
        // 0x80 or more gives a negative number, which the check for sizes above 0 turns down.
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    width = be32(16);
    height = be32(20);
    return width > 0 && height > 0;
}

void AssetCatalogue::scan(const fs::path& root, Log* log) {
    log_ = log;
    std::error_code ec;
    const fs::path spriteDir = root / "sprites";
    if (fs::is_directory(spriteDir, ec)) {
        for (const auto& entry : fs::recursive_directory_iterator(spriteDir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
            fs::path rel = fs::relative(entry.path(), spriteDir, ec);
            // The file sprites/loading/plate.png gets the key "loading/plate", with forward
            // slashes on every platform.
            std::string key = (rel.parent_path() / rel.stem()).generic_string();
            auto s = std::make_shared<SpriteAsset>();
            s->name = entry.path().stem().string();
            s->path = entry.path().string();
            int w = 0, h = 0;
            if (!readPngSize(entry.path(), w, h)) {
                if (log)
                    log->error("sprite '" + key + "': " + entry.path().string() + " is not a PNG");
                // The sprite is not added, so content that names it later gets the placeholder.
                continue;
            }
            s->widthPx = static_cast<float>(w);
            s->heightPx = static_cast<float>(h);
            fs::path sidecar = entry.path();
            sidecar.replace_extension(".json");
            if (fs::exists(sidecar, ec)) {
                try {
                    const nlohmann::json j = readJsonFile(sidecar);
                    const auto number = [&](const nlohmann::json& v, const char* what) {
                        const auto f = floatNumber(v);
                        if (!f) throw ContentError(sidecar.string(), what, "expected a number");
                        return *f;
                    };
                    // at() throws when the list has fewer than two entries; the second catch below
                    // logs that.
                    if (j.contains("pivot"))
                        s->pivot = {number(j["pivot"].at(0), "/pivot/0"),
                                    number(j["pivot"].at(1), "/pivot/1")};
                    if (j.contains("pixelsPerUnit")) {
                        const float ppu = number(j["pixelsPerUnit"], "/pixelsPerUnit");
                        if (ppu <= 0)
                            throw ContentError(sidecar.string(), "/pixelsPerUnit",
                                               "expected a number above 0");
                        s->pixelsPerUnit = ppu;
                    }
                } catch (const ContentError& e) {
                    if (log) log->error(std::string("sprite settings ignored: ") + e.what());
                } catch (const std::exception& e) {
                    if (log)
                        log->error(sidecar.string() + ": sprite settings ignored: " + e.what());
                }
            }
            // Reached after a faulty sidecar too, since both catches fall through: bad settings
            // never cost the sprite itself.
            addSprite(key, s);
        }
    }
    const fs::path soundDir = root / "sounds";
    if (fs::is_directory(soundDir, ec)) {
        for (const auto& entry : fs::directory_iterator(soundDir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
            // Stores the path and leaves the clip empty, so a scan opens no sound file. Subfolders
            // are not searched, unlike those of the sprites.
            clips_[entry.path().stem().string()].file = entry.path();
        }
    }
}

Sprite AssetCatalogue::sprite(std::string_view key) const {
    auto it = sprites_.find(key);
    return it == sprites_.end() ? nullptr : it->second;
}

// Logs on each call, so every place that names the missing key gets its own line. Placeholders
// live in a map of their own: sprite() still answers null for the key, and a real sprite added
// later takes over.
Sprite AssetCatalogue::spriteOrPlaceholder(std::string_view key, std::string_view where, Log* log) {
    if (Sprite s = sprite(key)) return s;
    if (!log) log = log_;
    if (log)
        log->error(std::string(where) + ": unknown sprite '" + std::string(key) +
                   "'; a placeholder is drawn in its place");
    auto it = placeholders_.find(key);
    if (it == placeholders_.end()) {
        auto s = std::make_shared<SpriteAsset>();
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole key is the name.
        const std::string_view stem = key.substr(key.rfind('/') + 1);
        s->name = std::string(stem);
        s->missing = true;
        it = placeholders_.emplace(std::string(key), std::move(s)).first;
    }
    return it->second;
}

AudioClip AssetCatalogue::clipOrSilence(std::string_view name, std::string_view where, Log* log) {
    if (hasClip(name)) return clip(name);
    if (!log) log = log_;
    if (log)
        log->error(std::string(where) + ": unknown sound '" + std::string(name) +
                   "'; it stays silent");
    return nullptr;
}

// Works on a copy, because the id must be written without changing the caller's sprite. Ids start
// at 1, as slot 0 holds null from the start. Adding a key again replaces the sprite under that
// key, while the earlier one can still be reached by its id.
Sprite AssetCatalogue::addSprite(std::string key, Sprite sprite) {
    auto s = std::make_shared<SpriteAsset>(*sprite);
    s->id = static_cast<std::uint32_t>(byId_.size());
    Sprite stored = s;
    byId_.push_back(stored);
    sprites_[std::move(key)] = stored;
    return stored;
}

Sprite AssetCatalogue::spriteById(std::uint32_t id) const {
    return id < byId_.size() ? byId_[id] : nullptr;
}

AudioClip AssetCatalogue::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) return nullptr;
    ClipEntry& e = it->second;
    // One attempt per clip: a file that cannot be read is logged once and stays null. While no
    // loader is set, nothing is marked as tried, so a later call can still load it.
    if (!e.clip && !e.tried && clipLoader_) {
        e.tried = true;
        e.clip = clipLoader_(e.file, it->first);
        if (!e.clip && log_)
            log_->error("sound '" + it->first + "' could not be read from " + e.file.string());
    }
    return e.clip;
}

bool AssetCatalogue::hasClip(std::string_view name) const {
    return clips_.find(name) != clips_.end();
}

void AssetCatalogue::addClip(std::string name, AudioClip clip) {
    ClipEntry& e = clips_[std::move(name)];
    e.clip = std::move(clip);
    // Keeps clip() from calling the loader for an entry that has no file, even when the clip given
    // is null.
    e.tried = true;
}

std::vector<std::string> AssetCatalogue::spriteKeys() const {
    std::vector<std::string> out;
    for (const auto& [k, _] : sprites_)
        out.push_back(k);
    return out;
}

std::vector<std::string> AssetCatalogue::clipNames() const {
    std::vector<std::string> out;
    for (const auto& [k, _] : clips_)
        out.push_back(k);
    return out;
}

}  // namespace engine
