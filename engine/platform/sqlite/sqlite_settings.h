// The settings store on disk: one SQLite database file in the data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// A SQLite file with one table of text keys and 32-bit integer values. Each write is its own
/// transaction, committed with synchronous=FULL, so it is on disk when write() returns "". A
/// write that fails (a full disk, the file locked by another program: nothing ever waits for the
/// lock) keeps its value waiting; every later transaction stores all waiting values with its
/// own, and so does flush() and the store's end.
class SqliteSettingsStore : public SettingsStore {
public:
    /// Write-ahead log (the default: one sync per write, readers never wait) or the classic
    /// rollback journal (for filesystems without shared memory; also durable, more syncs).
    enum class Journal { Wal, Delete };

    struct Opened {
        std::unique_ptr<SqliteSettingsStore> store;  ///< null when the file could not be used
        std::string error;                           ///< what went wrong, empty on success
        bool damaged =
            false;  ///< the file itself is at fault (not a database, corrupt, unreadable)
    };
    /// Opens or creates the database file and checks it. Never throws. `vfs` names an SQLite
    /// file layer other than the default (tests inject faults through one).
    static Opened open(const std::filesystem::path& file, Journal journal = Journal::Wal,
                       const char* vfs = nullptr);

    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    std::map<std::string, std::int32_t, std::less<>> loadAll() override;
    std::string write(std::string_view key, std::int32_t value) override;
    /// Stores every value in one transaction (with any that wait); durable when it returns "".
    std::string writeAll(const std::map<std::string, std::int32_t, std::less<>>& values);
    std::string flush() override;
    std::string flushAtEnd() override;
    bool pending() const override { return !pending_.empty(); }
    std::string location() const override { return file_.string(); }
    bool persistent() const override { return true; }

    /// The journal mode SQLite reports in force: "wal" or "delete".
    const std::string& journalMode() const { return journalMode_; }
    /// Whether SQLite opened the file read-only (the file's own permissions forbid writing).
    bool readOnly() const;

private:
    SqliteSettingsStore(sqlite3* db, std::filesystem::path file);
    std::string writeRows(std::span<const std::pair<std::string_view, std::int32_t>> rows);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::string journalMode_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* selectAll_ = nullptr;
    std::map<std::string, std::int32_t, std::less<>> pending_;  // written, not yet in the file
};

/// A settings file that could not be used at start for a reason outside the file (a full disk, a
/// lock held elsewhere, a companion file that cannot be opened): the file is kept as it is, the
/// values it still gave are kept in memory, and every write (and flush) tries the file again,
/// storing every value written since.
class DeferredSettingsStore : public SettingsStore {
public:
    DeferredSettingsStore(std::filesystem::path file, const char* vfs,
                          std::map<std::string, std::int32_t, std::less<>> values);
    std::map<std::string, std::int32_t, std::less<>> loadAll() override { return values_; }
    ~DeferredSettingsStore() override;
    std::string write(std::string_view key, std::int32_t value) override;
    std::string flush() override;
    std::string flushAtEnd() override;
    bool pending() const override { return !unsaved_.empty() || (db_ && db_->pending()); }
    std::string location() const override { return file_.string(); }
    bool persistent() const override { return db_ != nullptr; }
    bool failing() const override { return !db_; }

private:
    std::filesystem::path file_;
    const char* vfs_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    std::map<std::string, std::int32_t, std::less<>> unsaved_;  // written before the file opened
    std::unique_ptr<SqliteSettingsStore> db_;
};

/// The name a damaged settings file is moved to: "settings.db.damaged-20260101-093000" (local
/// time), with "-2", "-3"... when that name is taken.
std::filesystem::path damagedFileName(const std::filesystem::path& file);

/// What to do when the data folder does not exist.
enum class MissingFolder {
    Report,  ///< one error line, settings in memory (a folder named on the command line)
    Create,  ///< make it, with its parents (the default data folder on a first run)
};

/// Opens the settings of `folder`: its SQLite file when the folder can be written, otherwise
/// settings in memory with one error line. A damaged file (not a database, corrupt) is renamed
/// aside with a timestamp and a fresh one is made, holding every value the damaged one still
/// gave (one error line). A file that cannot be used for a reason outside it (a full disk, a
/// lock, a companion file that cannot be opened) is kept as it is; its values are kept in memory
/// and every write tries the file again (one error line). Companion files left read-only by an
/// earlier run are made writable again. Never throws. `vfs` is for tests (see
/// SqliteSettingsStore::open).
std::unique_ptr<SettingsStore> openSettingsStore(const std::filesystem::path& folder, Log& log,
                                                 MissingFolder missing = MissingFolder::Report,
                                                 const char* vfs = nullptr);

}  // namespace engine
