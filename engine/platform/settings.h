// The persistent key/integer store the game keeps its switches, consent and unlocked trucks in:
// read with default 0, write, has-key. Keys are never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/module.h"

namespace engine {

/// Where stored settings live. The Settings module reads them all once and writes through.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    /// Every stored key with its value.
    virtual std::map<std::string, std::int32_t, std::less<>> loadAll() = 0;
    /// Stores one value; durable when it returns "". Otherwise returns what went wrong, and the
    /// value waits in the store to be written with the next transaction that succeeds (a later
    /// write, flush(), or the store's end).
    virtual std::string write(std::string_view key, std::int32_t value) = 0;
    /// Tries again to store every value that is waiting; "" when none is left. Never waits for
    /// the file.
    virtual std::string flush() { return ""; }
    /// The end of the run: as flush(), but a lock held elsewhere is waited for a moment (two
    /// seconds at most), so that a switch set just before the end is not lost to another
    /// process's write.
    virtual std::string flushAtEnd() { return flush(); }
    /// Whether values written earlier are still waiting to be stored.
    virtual bool pending() const { return false; }
    /// Where the values are kept, for log lines: a file path, or "memory".
    virtual std::string location() const = 0;
    /// Whether values outlive the process.
    virtual bool persistent() const = 0;
    /// Whether the store has already reported that it cannot write at the moment (the Settings
    /// module then reports nothing more until a write succeeds).
    virtual bool failing() const { return false; }
};

/// Settings kept for this run only (no usable data folder, and tests).
class MemorySettingsStore : public SettingsStore {
public:
    MemorySettingsStore() = default;
    /// Starts with these values (what could still be read from a folder that cannot be written).
    explicit MemorySettingsStore(std::map<std::string, std::int32_t, std::less<>> values)
        : values_(std::move(values)) {}
    std::map<std::string, std::int32_t, std::less<>> loadAll() override { return values_; }
    std::string write(std::string_view key, std::int32_t value) override;
    std::string location() const override { return "memory"; }
    bool persistent() const override { return false; }

private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

/// The engine service scripts use: engine().module<Settings>().read("ConsentSet").
/// Main thread only. Reads come from memory; every write goes through to the store at once. A
/// value the store could not take (a full disk, a file locked by another program) waits in the
/// store and is tried again about once a second, with the next write, and at the end.
class Settings : public Module {
public:
    /// Reads every stored value once; a null store keeps settings in memory.
    Settings(Engine& engine, std::unique_ptr<SettingsStore> store);
    /// Tries once more to store what is waiting; one error line if that fails too.
    ~Settings() override;

    /// How long a waiting value waits before it is tried again without a write, in seconds.
    static constexpr double kRetrySeconds = 1.0;

    /// The stored value, or 0 for a key that was never written.
    std::int32_t read(std::string_view key) const;
    /// Stores the value; durable when it returns, unless the store cannot be written now (one
    /// error line until it can again; the value is kept and stored once it can).
    void write(std::string_view key, std::int32_t value);
    /// Whether the key was ever written.
    bool hasKey(std::string_view key) const;

    /// Where the values are kept.
    SettingsStore& store() { return *store_; }
    /// Every key and value, for the scenario driver's dump and for tests.
    std::map<std::string, std::int32_t, std::less<>> all() const;

    /// Retries waiting values once kRetrySeconds have passed since the last try.
    void readInput() override;

private:
    // One line when the store starts failing and one when it can be written again.
    void noteResult(const std::string& error, std::string_view key, std::int32_t value);

    struct Entry {
        std::int32_t value = 0;
        bool saved = false;  // the store holds this value
    };
    std::unique_ptr<SettingsStore> store_;
    std::map<std::string, Entry, std::less<>> values_;
    bool failing_ = false;  // the last write failed; the next failure is not logged again
    double lastTry_ = 0;    // unscaled game time of the last write or retry
};

/// The settings database file inside a data folder.
inline constexpr const char* kSettingsFileName = "settings.db";

/// $XDG_DATA_HOME/<name>, else ~/.local/share/<name>; empty when neither can be found. The
/// application chooses the name.
std::filesystem::path defaultDataFolder(std::string_view name);

}  // namespace engine
