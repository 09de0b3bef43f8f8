/*
 * Keeps integer settings in memory and writes changes through to a store. Settings loads the
 * stored values once when it is made; reads then come from its map, while write() and readInput()
 * hand values to the store and pass the outcome to noteResult(), which keeps the saved marks and
 * the failure log in step. What the store could not take waits there for a later write, a retry or
 * the destructor. defaultDataFolder() derives a per-user folder from the environment.
 */
#include "engine/platform/settings.h"

#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace engine {

std::string MemorySettingsStore::write(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    // Memory refuses nothing, and pending() keeps its default of false, so Settings never retries
    // with this store.
    return "";
}

Settings::Settings(Engine& engine, std::unique_ptr<SettingsStore> store)
    : Module(engine), store_(store ? std::move(store) : std::make_unique<MemorySettingsStore>()) {
    // Taken over before the first write, so a store that has already reported its failure gets no
    // second error line, and its first success logs the recovery.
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
    // A new entry starts unsaved, so writing 0 to a new key still reaches the store although 0 is
    // also the default; hasKey() depends on that after a restart.
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    // The menu writes the same consent value on every start: an unchanged value already on disk
    // costs no sync.
    if (it->second.saved && it->second.value == value) return;
    it->second.value = value;
    // Stays unsaved until noteResult() hears of a success, so writing the same value again after a
    // failure is a new try.
    it->second.saved = false;
    lastTry_ = engine().clock().unscaledTime();
    noteResult(store_->write(key, value), key, value);
}

void Settings::readInput() {
    if (!store_->pending()) return;
    const double now = engine().clock().unscaledTime();
    // After a failed write at 5.0, a call at 5.6 does nothing and one at 6.0 flushes. Each write
    // moves lastTry_ too and so puts the retry off.
    if (now - lastTry_ < kRetrySeconds) return;
    lastTry_ = now;
    // The empty key tells noteResult() that this was a flush of several values; the 0 is then not
    // used.
    noteResult(store_->flush(), {}, 0);
}

void Settings::noteResult(const std::string& error, std::string_view key, std::int32_t value) {
    if (error.empty()) {
        // The store holds everything written so far: the values that waited went with this
        // transaction.
        for (auto& [k, entry] : values_)
            entry.saved = true;
        if (failing_)
            engine().log().info("settings: '" + store_->location() +
                                "' can be written again; every value written meanwhile is "
                                "stored");
        failing_ = false;
        return;
    }
    // Only the first failure in a row is logged; the flag set below silences the rest until a
    // success clears it.
    if (!failing_) {
        const std::string what = key.empty()
                                     ? std::string("the values written")
                                     : "'" + std::string(key) + "' = " + std::to_string(value);
        engine().log().error("settings: could not store " + what + " in '" + store_->location() +
                             "' (" + error +
                             "); the value is kept and stored as soon as the file can be "
                             "written");
    }
    failing_ = true;
}

// Runs while store_ and the engine's log are still needed, so the engine's log must outlive this
// module.
Settings::~Settings() {
    if (!store_->pending()) return;
    if (std::string error = store_->flushAtEnd(); !error.empty())
        engine().log().error("settings: values written in this run could not be stored in '" +
                             store_->location() + "' before the end (" + error + ")");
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
    // Unlike XDG_DATA_HOME, HOME is only checked for being non-empty. With HOME=/home/u and the
    // name "game" the result is /home/u/.local/share/game.
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / name;
    return {};
}

}  // namespace engine
