/*
 * Keeps integer settings in a memory map filled once from the store, answers reads from that map
 * and sends changed values on to the store. Each entry remembers whether the store holds its
 * value, which lets write skip needless work and retry after a failure.
 */
#include "engine/platform/settings.h"

#include <cstdlib>

#include "engine/core/engine.h"

namespace engine {

std::string MemorySettingsStore::write(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    return "";
}

Settings::Settings(Engine& engine, std::unique_ptr<SettingsStore> store)
    : Module(engine), store_(store ? std::move(store) : std::make_unique<MemorySettingsStore>()) {
    // Takes over a failure the store has already reported, so the first failed write is not logged
    // again.
    failing_ = store_->failing();
    for (auto& [key, value] : store_->loadAll())
        values_.emplace(key, Entry{value, true});
}

std::int32_t Settings::read(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second.value;
}

bool Settings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::write(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    // A new entry starts unsaved, so even writing 0 to an unknown key reaches the store instead of
    // looking unchanged.
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    // The menu writes the same consent value on every start: an unchanged value already on disk
    // costs no sync.
    if (it->second.saved && it->second.value == value) return;
    it->second.value = value;
    const std::string error = store_->write(key, value);
    // After a failure the entry stays unsaved, so writing the same value again retries the store.
    it->second.saved = error.empty();
    if (error.empty()) {
        failing_ = false;
        return;
    }
    // Logs just the first of a run of failures; a successful write of any key rearms it.
    if (!failing_)
        engine().log().error("settings: could not store '" + std::string(key) +
                             "' = " + std::to_string(value) + " in '" + store_->location() + "' (" +
                             error + "); the value is kept for this run");
    failing_ = true;
}

std::map<std::string, std::int32_t, std::less<>> Settings::all() const {
    std::map<std::string, std::int32_t, std::less<>> out;
    for (auto& [key, entry] : values_)
        out.emplace(key, entry.value);
    return out;
}

std::filesystem::path defaultDataFolder(std::string_view name) {
    // An empty or relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / name;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / name;
    // Neither variable gave a base folder; callers must check for the empty path.
    return {};
}

}  // namespace engine
