// Settings on SQLite.
//
// Supports: one database file per data folder; text keys, 32-bit integer values; every write one
// transaction (BEGIN IMMEDIATE ... COMMIT) with synchronous=FULL, so a write that returned
// survives the process being killed and the machine losing power; a write that failed kept
// waiting and stored with the next transaction that succeeds; no waiting for a lock another
// program holds (the main thread calls in: a busy file is simply tried again later); prepared
// statements with bound parameters only; write-ahead log by default (one sync per commit instead
// of the rollback journal's several, and a torn tail after a crash is discarded by its
// checksums), falling back to whatever journal SQLite keeps when the filesystem has no shared
// memory for it; a damaged or unreadable file set aside with a timestamp and replaced; a folder
// that cannot be written read once and then kept in memory; folders made 0700 and the file 0600.
// Does not support: deleting keys (the game never does); several processes writing the same
// file at once (it works, SQLite locks, but nothing here is tuned for it); values outside 32 bits
// written by other programs (such rows are skipped).
#include "engine/platform/sqlite/sqlite_settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

// How long the end of a run waits for a lock another process holds on the file.
constexpr int kEndWaitMilliseconds = 2000;

// Result codes that say the file itself cannot be used; anything else (busy, a full disk, an
// I/O error, a companion file that cannot be opened, no memory, permissions) is the
// environment's fault and the file is left where it is.
bool fileIsAtFault(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // a table of another shape: not our file
            return true;
        default:
            return false;
    }
}

struct Failure {
    int rc = SQLITE_OK;
    std::string what;
};

std::string describe(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg ? msg : sqlite3_errstr(rc);
}

int prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
}

// Runs a statement that returns at most one row of interest; the first column of the first row
// lands in `firstText`.
int runOnce(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstText) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *firstText = t ? reinterpret_cast<const char*>(t) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, std::filesystem::path file)
    : db_(db), file_(std::move(file)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    // A last try for values that are still waiting; the Settings module has reported them if
    // they could not be stored.
    if (!pending_.empty()) flushAtEnd();
    for (sqlite3_stmt* s : {begin_, upsert_, commit_, rollback_, selectAll_})
        sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

SqliteSettingsStore::Opened SqliteSettingsStore::open(const std::filesystem::path& file,
                                                      Journal journal, const char* vfs) {
    Opened out;
    // A new file is made here, readable by its owner only whatever the umask; SQLite gives its
    // companion files the main file's mode.
    if (const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (rc != SQLITE_OK) {
        out.error = describe(db, rc);
        out.damaged = fileIsAtFault(rc);
        sqlite3_close_v2(db);
        return out;
    }
    sqlite3_extended_result_codes(db, 1);
    // No busy timeout: a lock held elsewhere fails at once and the values wait in memory.
    sqlite3_busy_timeout(db, 0);
    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(db, file));

    auto fail = [&](int code) {
        out.error = describe(db, code);
        out.damaged = fileIsAtFault(code);
        return std::move(out);
    };

    // Checks first, and only reads: a file set aside as damaged must be kept exactly as found.
    // The first statement reads the header, so a file that is not a database fails here.
    std::string check;
    if ((rc = runOnce(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        out.error = "integrity check failed: " + check;
        out.damaged = true;
        return out;
    }
    std::string existing;
    if ((rc = runOnce(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'",
                      &existing)) != SQLITE_OK)
        return fail(rc);
    if (existing != "0") {
        // A table of that name must have our columns (preparing writes nothing).
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) return fail(rc);
    }
    const char* journalSql =
        journal == Journal::Wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
    if ((rc = runOnce(db, journalSql, &store->journalMode_)) != SQLITE_OK) return fail(rc);
    if ((rc = runOnce(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
    if ((rc = runOnce(db,
                      "CREATE TABLE IF NOT EXISTS settings ("
                      " key TEXT PRIMARY KEY NOT NULL,"
                      " value INTEGER NOT NULL) WITHOUT ROWID")) != SQLITE_OK &&
        (rc & 0xff) != SQLITE_READONLY)  // a read-only file is still read (see readOnly())
        return fail(rc);
    if ((rc = prepare(db, "BEGIN IMMEDIATE", &store->begin_)) != SQLITE_OK ||
        (rc = prepare(db,
                      "INSERT INTO settings (key, value) VALUES (?1, ?2)"
                      " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                      &store->upsert_)) != SQLITE_OK ||
        (rc = prepare(db, "COMMIT", &store->commit_)) != SQLITE_OK ||
        (rc = prepare(db, "ROLLBACK", &store->rollback_)) != SQLITE_OK ||
        (rc = prepare(db, "SELECT key, value FROM settings", &store->selectAll_)) != SQLITE_OK)
        return fail(rc);
    out.store = std::move(store);
    return out;
}

bool SqliteSettingsStore::readOnly() const {
    return sqlite3_db_readonly(db_, "main") == 1;
}

std::map<std::string, std::int32_t, std::less<>> SqliteSettingsStore::loadAll() {
    std::map<std::string, std::int32_t, std::less<>> values;
    while (sqlite3_step(selectAll_) == SQLITE_ROW) {
        if (sqlite3_column_type(selectAll_, 1) != SQLITE_INTEGER) continue;
        const sqlite3_int64 v = sqlite3_column_int64(selectAll_, 1);
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            continue;
        const unsigned char* k = sqlite3_column_text(selectAll_, 0);
        const int n = sqlite3_column_bytes(selectAll_, 0);
        if (!k) continue;
        values.emplace(std::string(reinterpret_cast<const char*>(k), static_cast<std::size_t>(n)),
                       static_cast<std::int32_t>(v));
    }
    sqlite3_reset(selectAll_);
    return values;
}

std::string SqliteSettingsStore::write(std::string_view key, std::int32_t value) {
    pending_.insert_or_assign(std::string(key), value);
    return flush();
}

std::string SqliteSettingsStore::writeAll(
    const std::map<std::string, std::int32_t, std::less<>>& values) {
    for (const auto& [key, value] : values)
        pending_.insert_or_assign(key, value);
    return flush();
}

std::string SqliteSettingsStore::flush() {
    if (pending_.empty()) return "";
    std::vector<std::pair<std::string_view, std::int32_t>> rows(pending_.begin(), pending_.end());
    std::string error = writeRows(rows);
    if (error.empty()) pending_.clear();
    return error;
}

std::string SqliteSettingsStore::flushAtEnd() {
    if (pending_.empty()) return "";
    sqlite3_busy_timeout(db_, kEndWaitMilliseconds);
    std::string error = flush();
    sqlite3_busy_timeout(db_, 0);
    return error;
}

std::string SqliteSettingsStore::writeRows(
    std::span<const std::pair<std::string_view, std::int32_t>> rows) {
    auto step = [this](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        std::string error = rc == SQLITE_DONE ? "" : describe(db_, rc);
        sqlite3_reset(s);
        return error;
    };
    std::string error = step(begin_);
    if (!error.empty()) return error;
    for (const auto& [key, value] : rows) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert_, 2, value);
        error = step(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (!error.empty()) break;
    }
    if (error.empty()) error = step(commit_);
    // A failed statement or commit leaves the transaction open; end it so the next write starts
    // clean.
    if (!sqlite3_get_autocommit(db_)) step(rollback_);
    return error;
}

DeferredSettingsStore::DeferredSettingsStore(
    std::filesystem::path file, const char* vfs,
    std::map<std::string, std::int32_t, std::less<>> values)
    : file_(std::move(file)), vfs_(vfs), values_(std::move(values)) {}

DeferredSettingsStore::~DeferredSettingsStore() {
    if (pending()) flushAtEnd();
}

std::string DeferredSettingsStore::flushAtEnd() {
    const std::string error = flush();
    if (error.empty() || !db_) return error;
    return db_->flushAtEnd();
}

std::string DeferredSettingsStore::write(std::string_view key, std::int32_t value) {
    values_.insert_or_assign(std::string(key), value);
    if (db_) return db_->write(key, value);
    unsaved_.insert_or_assign(std::string(key), value);
    return flush();
}

std::string DeferredSettingsStore::flush() {
    if (!db_) {
        if (unsaved_.empty()) return "";
        SqliteSettingsStore::Opened opened =
            SqliteSettingsStore::open(file_, SqliteSettingsStore::Journal::Wal, vfs_);
        if (!opened.store) return opened.error;
        if (opened.store->readOnly()) return "the file is read-only";
        db_ = std::move(opened.store);
        // From here on the file's store keeps what waits.
        const std::string error = db_->writeAll(unsaved_);
        unsaved_.clear();
        return error;
    }
    return db_->flush();
}

std::filesystem::path damagedFileName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp;
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// ---------------------------------------------------------------------------------------------
// Opening the data folder's store, with every fallback.

namespace {

// Whether a new file can be made in the folder: the question that matters, and the only one that
// root, read-only mounts and odd permissions all answer the same way.
std::string folderWriteError(const fs::path& folder) {
    const fs::path probe = folder / (".write-test-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

using Values = std::map<std::string, std::int32_t, std::less<>>;

// Makes the folder and any missing parents, each readable by its owner only (0700, whatever the
// umask), as the base-directory rules ask of the folders an application makes.
void makeFolders(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    fs::path path;
    for (const fs::path& part : folder) {
        path /= part;
        if (fs::is_directory(path, ec)) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            ec.assign(errno, std::generic_category());
            return;
        }
        ::chmod(path.c_str(), 0700);
    }
    ec.clear();
}

// Every row that can still be read, stopping at the first that cannot. `companions`: also what
// the write-ahead log holds (SQLite may then touch the companion files); otherwise the main file
// alone, with nothing written beside it (immutable: no locks, no journal).
Values readRows(const fs::path& file, const char* vfs, bool companions) {
    Values values;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return values;
    const std::string uri = "file:" + file.string() + (companions ? "?mode=ro" : "?immutable=1");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                const unsigned char* k = sqlite3_column_text(s, 0);
                const sqlite3_int64 v = sqlite3_column_int64(s, 1);
                if (k && sqlite3_column_type(s, 1) == SQLITE_INTEGER &&
                    v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max())
                    values.emplace(reinterpret_cast<const char*>(k), static_cast<std::int32_t>(v));
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return values;
}

// What a file that cannot be used as it is still gives: with its write-ahead log when there is
// one (SQLite may then make the log's index beside it), else the main file alone, touching
// nothing.
Values salvage(const fs::path& file, const char* vfs) {
    Values alone = readRows(file, vfs, false);
    std::error_code ec;
    if (!fs::is_regular_file(file.string() + "-wal", ec)) return alone;
    Values withLog = readRows(file, vfs, true);
    return withLog.size() >= alone.size() ? withLog : alone;
}

// The companion files SQLite keeps beside the database. One left read-only (by a run on a
// read-only file) makes every later write fail; the game's own are made writable again.
// Returns what is wrong with one that cannot be used, "" when they are all fine.
std::string repairCompanions(const fs::path& file) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion = file.string() + suffix;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(companion, ec);
        if (!fs::exists(st)) continue;
        const std::string name = "'" + companion.string() + "'";
        if (!fs::is_regular_file(st)) return name + " is not a file";
        if (::access(companion.c_str(), R_OK | W_OK) == 0) continue;
        struct stat info {};
        if (::stat(companion.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
            ::chmod(companion.c_str(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0 &&
            ::access(companion.c_str(), R_OK | W_OK) == 0)
            continue;
        return name + " cannot be written (" + std::strerror(errno) + ")";
    }
    return "";
}

// Moves the file and its journal companions aside; the shared-memory index is only a cache.
std::string moveAside(const fs::path& file, const fs::path& aside) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) return ec.message();
    for (const char* companion : {"-wal", "-journal"}) {
        fs::path from = file.string() + companion;
        if (fs::exists(fs::symlink_status(from, ec)))
            fs::rename(from, aside.string() + companion, ec);
    }
    fs::remove(file.string() + "-shm", ec);
    return "";
}

std::unique_ptr<SettingsStore> inMemory(Values v = {}) {
    return std::make_unique<MemorySettingsStore>(std::move(v));
}

// The file is kept for a reason outside it: its values in memory, the file tried on each write.
std::unique_ptr<SettingsStore> keptAside(const fs::path& file, const std::string& why,
                                         const char* vfs, Log& log) {
    Values values = salvage(file, vfs);
    std::string line = "settings: cannot use '" + file.string() + "' now (" + why +
                       "); the file is kept as it is and settings are kept in memory for this "
                       "run";
    if (!values.empty())
        line += ", starting from the " + std::to_string(values.size()) + " values in it";
    log.error(line + "; every change tries the file again");
    return std::make_unique<DeferredSettingsStore>(file, vfs, std::move(values));
}

}  // namespace

std::unique_ptr<SettingsStore> openSettingsStore(const std::filesystem::path& folder, Log& log,
                                                 MissingFolder missing, const char* vfs) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
    std::string where = "'";
    where.append(folder.string()).append("'");
    if (folder.empty()) {
        log.error(
            "settings: no data folder (neither XDG_DATA_HOME nor HOME is set); settings "
            "are kept in memory for this run");
        return inMemory();
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (fs::exists(fs::symlink_status(folder, ec))) {
            log.error("settings: data folder " + where +
                      " is not a folder; settings are kept in memory for this run");
            return inMemory();
        }
        if (missing == MissingFolder::Report) {
            log.error("settings: data folder " + where +
                      " does not exist; settings are kept in memory for this run");
            return inMemory();
        }
        makeFolders(folder, ec);
        if (ec) {
            log.error("settings: could not make the data folder " + where + " (" + ec.message() +
                      "); settings are kept in memory for this run");
            return inMemory();
        }
    }
    const fs::path file = folder / kSettingsFileName;
    if (std::string why = folderWriteError(folder); !why.empty()) {
        auto values = readRows(file, vfs, false);
        std::string line = "settings: data folder " + where + " cannot be written (" + why +
                           "); settings are kept in memory for this run";
        if (!values.empty())
            line += ", starting from the " + std::to_string(values.size()) + " values in it";
        log.error(line);
        return inMemory(std::move(values));
    }

    // Something other than a file in its place is not ours to read: it is set aside like a
    // damaged file.
    std::error_code ec2;
    const fs::file_status st = fs::symlink_status(file, ec2);
    SqliteSettingsStore::Opened opened;
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        opened.error = "not a file";
        opened.damaged = true;
    } else {
        if (std::string why = repairCompanions(file); !why.empty())
            return keptAside(file, why, vfs, log);
        opened = SqliteSettingsStore::open(file, SqliteSettingsStore::Journal::Wal, vfs);
    }
    if (opened.store && opened.store->readOnly()) {
        auto values = opened.store->loadAll();
        log.error("settings: '" + file.string() +
                  "' cannot be written (the file is read-only); settings are kept in memory for "
                  "this run");
        return inMemory(std::move(values));
    }
    if (opened.store) return std::move(opened.store);
    if (!opened.damaged) return keptAside(file, opened.error, vfs, log);

    // Damaged: every value it still gives goes into the fresh file.
    Values carried = salvage(file, vfs);
    const fs::path aside = damagedFileName(file);
    if (std::string why = moveAside(file, aside); !why.empty()) {
        log.error("settings: '" + file.string() + "' is damaged or unreadable (" + opened.error +
                  ") and could not be moved aside (" + why +
                  "); settings are kept in memory for this run");
        return inMemory(std::move(carried));
    }
    SqliteSettingsStore::Opened fresh =
        SqliteSettingsStore::open(file, SqliteSettingsStore::Journal::Wal, vfs);
    std::string error = fresh.store ? fresh.store->writeAll(carried) : fresh.error;
    if (!error.empty()) {
        log.error("settings: '" + file.string() + "' was damaged or unreadable (" + opened.error +
                  "), moved it to '" + aside.string() + "', and a fresh file failed too (" + error +
                  "); settings are kept in memory for this run");
        return inMemory(std::move(carried));
    }
    std::string line = "settings: '" + file.string() + "' was damaged or unreadable (" +
                       opened.error + "); moved it to '" + aside.string() + "' and started a " +
                       "fresh file";
    if (!carried.empty())
        line += " with the " + std::to_string(carried.size()) + " values it still held";
    log.error(line);
    return std::move(fresh.store);
}

}  // namespace engine
