/*
 * Runs the settings module against real database files in temporary folders and checks what
 * survives restarts, damage, locks, full disks and missing permissions. Typically a GameRun in an
 * inner block writes values, its destruction ends the run, and a second GameRun on the same folder
 * shows what reached the file. Faults come from edited bytes, changed modes, a second SQLite
 * connection holding a lock, or FaultyVfs. The FaultyVfs switches are static and shared by the
 * whole process, so a test that sets one must clear it before the next run. Reporting is judged by
 * the engine log's error count.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "engine/core/engine.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "tests/engine/platform/faulty_vfs.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::FaultyVfs;
using testing::TempFolder;

// Reads in binary so that comparisons are byte for byte. A path that cannot be opened gives an
// empty string and no error, so equal results alone do not prove that a file was there.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are out before the
// caller opens the path again.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files in the data folder whose names start with the settings file's.
std::vector<fs::path> asideFiles(const fs::path& folder) {
    // The directory is listed in no fixed order, so callers use the count, or take the first entry
    // once they know there is exactly one.
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(std::string(kSettingsFileName) + ".damaged-"))
            out.push_back(e.path());
    return out;
}

// One run of the game: an engine whose Settings module uses the data folder.
struct GameRun {
    // The engine owns the module and its store; settings only points into it and is valid as long
    // as this GameRun lives. Destroying the GameRun is what the tests mean by the end of a run.
    Engine engine;
    Settings* settings = nullptr;
    // The defaults report a missing folder instead of making it and use SQLite's default file
    // layer. The store is opened here, so faults met while opening are already in the error count
    // when the constructor returns.
    explicit GameRun(const fs::path& folder, MissingFolder missing = MissingFolder::Report,
                     const char* vfs = nullptr) {
        // This comes before the store is opened, since opening can already log the lines a test
        // expects.
        engine.log().setEcho(false);
        settings =
            &engine.addModule<Settings>(openSettingsStore(folder, engine.log(), missing, vfs));
    }
    // The count runs from the start of the run and is never reset, so later checks in a test
    // compare against the total, not against what is new.
    std::size_t errors() { return engine.log().count(LogLevel::Error); }
};

// Also covers overwriting a key within one run: LocksStatus2 goes from 1 to 0, and the restart
// must show the 0 with the key still present.
TEST(PlatformSettings, AValueWrittenIsReadBackAfterARestart) {
    TempFolder dir;
    {
        GameRun first(dir.path);
        ASSERT_TRUE(first.settings->store().persistent());
        first.settings->write("SoundStatusIsOff", 1);
        first.settings->write("LocksStatus2", 1);
        first.settings->write("LocksStatus2", 0);  // the last value written counts
        EXPECT_EQ(first.errors(), 0u);
    }
    // The first run ended with the block above, so nothing it kept in memory can answer these
    // reads; the values must come from the file.
    GameRun second(dir.path);
    EXPECT_EQ(second.errors(), 0u);
    EXPECT_EQ(second.settings->read("SoundStatusIsOff"), 1);
    EXPECT_TRUE(second.settings->hasKey("LocksStatus2"));
    EXPECT_EQ(second.settings->read("LocksStatus2"), 0);
}

// Reading gives 0 both for a missing key and for a stored 0, so hasKey is the only way to tell the
// two apart.
TEST(PlatformSettings, AKeyNeverWrittenReadsZeroAndIsAbsent) {
    TempFolder dir;
    GameRun run(dir.path);
    run.settings->write("ConsentSet", 0);
    EXPECT_EQ(run.settings->read("PrivacyPanelShownOnce"), 0);
    EXPECT_FALSE(run.settings->hasKey("PrivacyPanelShownOnce"));
    // Written as 0 is not the same as never written.
    EXPECT_EQ(run.settings->read("ConsentSet"), 0);
    EXPECT_TRUE(run.settings->hasKey("ConsentSet"));
}

// Stores the extremes of the 32-bit range along with awkward keys: SQL text, quotes, the empty
// string, non-ASCII characters and a key of 1000 characters.
TEST(PlatformSettings, KeysAndValuesSurviveExactlyWhateverTheyHold) {
    struct Case {
        std::string key;
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"LocksStatus0", 1},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"negative", -7},
        // Bound parameters: text that would break a statement built from strings is just a key.
        {"x'); DROP TABLE settings; --", 3},
        {"quote\"and'apostrophe", 4},
        {"", 5},
        {"Grüße 🚚", 6},
        {std::string(1000, 'k'), 8},
    };
    TempFolder dir;
    {
        GameRun run(dir.path);
        for (const Case& c : cases)
            run.settings->write(c.key, c.value);
    }
    GameRun again(dir.path);
    EXPECT_EQ(again.errors(), 0u);
    // Nine different keys went in, so nine must come back; a smaller number would mean that two
    // keys were merged or one was dropped. The cases must therefore stay distinct.
    EXPECT_EQ(again.settings->all().size(), cases.size());
    for (const Case& c : cases) {
        EXPECT_TRUE(again.settings->hasKey(c.key)) << c.key;
        EXPECT_EQ(again.settings->read(c.key), c.value) << c.key;
    }
}

// Damaged files of several kinds: each is set aside untouched, one error line says so, and the
// game goes on with fresh settings that persist.
TEST(PlatformSettings, ADamagedFileIsSetAsideReportedOnceAndReplacedByAFreshOne) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"text", [](const fs::path& f) { writeBytes(f, "this is not a database\n"); }},
        {"random bytes",
         [](const fs::path& f) {
             // A fixed pattern rather than real randomness, so each run of the test sees the same
             // file: byte i is (i * 7919 + 13) modulo 256, which starts 13, 252, 235.
             std::string b(5000, '\0');
             for (std::size_t i = 0; i < b.size(); ++i)
                 b[i] = static_cast<char>(i * 7919 + 13);
             writeBytes(f, b);
         }},
        {"a database with a damaged page",
         [](const fs::path& f) {
             {
                 // The inner block closes the store before the bytes are read. Closing the last
                 // connection moves the write-ahead log into the main file, so the file then holds
                 // all the rows.
                 auto opened = SqliteSettingsStore::open(f);
                 ASSERT_TRUE(opened.store) << opened.error;
                 for (int i = 0; i < 3000; ++i)
                     opened.store->write("key" + std::to_string(i), i);
             }
             std::string bytes = readBytes(f);
             // The loop below overwrites up to offset 12287, so the file must be longer than three
             // blocks of 4096 bytes; 3000 rows are there to make it so.
             ASSERT_GT(bytes.size(), 3u * 4096);
             // Spoils the second and third blocks but leaves the first, which holds the SQLite
             // header, so the file still passes for a database and the damage lies deeper inside.
             for (std::size_t i = 4096; i < 3 * 4096; ++i)
                 bytes[i] = '\xab';
             writeBytes(f, bytes);
         }},
        {"a database of another program",
         [](const fs::path& f) {
             // A sound SQLite file with a table of the expected name but other columns: the store
             // must notice the wrong shape, not just a broken format.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE settings (name TEXT, amount REAL)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir / kSettingsFileName;
        c.make(file);
        // Noted before the run, which moves the original away. A folder has no bytes to compare,
        // so for that case only the number of entries set aside is checked.
        const bool wasFile = fs::is_regular_file(file);
        const std::string original = wasFile ? readBytes(file) : "";
        {
            GameRun run(dir.path);
            // Exactly one line for each kind of damage, however many steps the recovery takes.
            EXPECT_EQ(run.errors(), 1u);
            EXPECT_TRUE(run.engine.log().contains("damaged or unreadable"));
            ASSERT_TRUE(run.settings->store().persistent());
            // Only rows that still read are carried over, each with its own value.
            for (const auto& [key, value] : run.settings->all())
                EXPECT_EQ(key, "key" + std::to_string(value));
            // Read back by the next run below, which shows that the replacement is a working file
            // and not just a store in memory.
            run.settings->write("ConsentSet", 1);
        }
        const auto aside = asideFiles(dir.path);
        ASSERT_EQ(aside.size(), 1u);
        if (wasFile) {
            EXPECT_TRUE(readBytes(aside[0]) == original) << "the old file is kept as it was";
        }
        // Opening again must find nothing wrong; an error here would mean that the replacement is
        // itself taken for damaged.
        GameRun next(dir.path);
        EXPECT_EQ(next.errors(), 0u) << "the fresh file opens cleanly";
        EXPECT_EQ(next.settings->read("ConsentSet"), 1);
    }
}

// SQLite treats a file of zero bytes as a new database, so nothing is reported and nothing is set
// aside.
TEST(PlatformSettings, AnEmptyFileIsAnEmptyDatabaseNotADamagedOne) {
    TempFolder dir;
    writeBytes(dir / kSettingsFileName, "");
    GameRun run(dir.path);
    EXPECT_EQ(run.errors(), 0u);
    EXPECT_TRUE(asideFiles(dir.path).empty());
    EXPECT_TRUE(run.settings->store().persistent());
}

TEST(PlatformSettings, SetAsideNamesNeverOverwriteAnEarlierOne) {
    TempFolder dir;
    const fs::path file = dir / kSettingsFileName;
    // Asking for a name creates nothing. Only the writeBytes below occupies it, and that is what
    // forces the second call to choose another.
    const fs::path first = damagedFileName(file);
    EXPECT_TRUE(first.filename().string().starts_with("settings.db.damaged-2"));
    writeBytes(first, "earlier");
    const fs::path second = damagedFileName(file);
    EXPECT_NE(first, second);
    // Together with the inequality above, this means that the second name is the first with
    // something added at its end.
    EXPECT_EQ(second.string().substr(0, first.string().size()), first.string());
}

TEST(PlatformSettings, AMissingFolderIsReportedAndTheGamePlaysOnInMemory) {
    TempFolder dir;
    // GameRun's default is MissingFolder::Report, so the folder must be reported and not made, not
    // even by the write further down.
    const fs::path missing = dir / "no-such-folder";
    GameRun run(missing);
    EXPECT_EQ(run.errors(), 1u);
    EXPECT_TRUE(run.engine.log().contains("does not exist"));
    EXPECT_FALSE(run.settings->store().persistent());
    run.settings->write("SoundStatusIsOff", 1);
    EXPECT_EQ(run.settings->read("SoundStatusIsOff"), 1);
    EXPECT_EQ(run.errors(), 1u) << "writes in memory do not complain";
    EXPECT_FALSE(fs::exists(missing));
}

TEST(PlatformSettings, TheDefaultFolderIsMadeWhenMissing) {
    TempFolder dir;
    // Two levels are missing, so creating the folder has to create its parent as well.
    const fs::path folder = dir / "share" / "truckyard";
    {
        GameRun run(folder, MissingFolder::Create);
        EXPECT_EQ(run.errors(), 0u);
        run.settings->write("PrivacyPanelShownOnce", 1);
    }
    // This run uses the default Report mode, so it can read the value only if the first run really
    // made the folder.
    GameRun again(folder);
    EXPECT_EQ(again.settings->read("PrivacyPanelShownOnce"), 1);
}

// Under umask 000 the folders the game makes are still its owner's alone, and so are the
// settings file and its companions; a folder that was already there keeps its mode.
TEST(PlatformSettings, WhatTheGameMakesIsItsOwnersAloneWhateverTheUmask) {
    TempFolder dir;
    ::chmod(dir.path.c_str(), 0755);
    const fs::path folder = dir / ".local" / "share" / "truckyard";
    // The umask belongs to the whole process. With 0 it masks nothing, so the modes seen below are
    // just what the code asked for; it is put back before the second run.
    const mode_t saved = ::umask(0);
    {
        GameRun run(folder, MissingFolder::Create);
        EXPECT_EQ(run.errors(), 0u);
        run.settings->write("SoundStatusIsOff", 1);
        // Gives the permission bits, or -1 when the path does not exist, so a missing file fails
        // the comparison instead of slipping through.
        auto mode = [](const fs::path& p) {
            struct stat st {};
            return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
        };
        EXPECT_EQ(mode(dir.path), 0755);
        for (const fs::path& made : {dir / ".local", dir / ".local" / "share", folder})
            EXPECT_EQ(mode(made), 0700) << made;
        // The log and its index normally vanish when the last connection closes, so they are
        // checked while the run is open and after a write has made them.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path f = (folder / kSettingsFileName).string() + suffix;
            EXPECT_EQ(mode(f), 0600) << f;
        }
    }
    ::umask(saved);
    GameRun again(folder);
    EXPECT_EQ(again.settings->read("SoundStatusIsOff"), 1);
}

// Runs a check in a child process that has become nobody (root writes anywhere, so faults of
// permissions only show for another user); "ok" when the check returned "".
std::string asNobody(const std::function<std::string()>& check) {
    // An ordinary user is already bound by file permissions, so the check can run right here,
    // without a child process.
    if (::geteuid() != 0) {
        const std::string result = check();
        return result.empty() ? "ok" : result;
    }
    // The child's memory is its own, and a failed expectation there would not reach this process,
    // so the result comes back as text through a pipe.
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(fds[0]);
        // The group is given up first: once the user is no longer root, the process may not change
        // its group.
        std::string result =
            ::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : "could not become nobody";
        if (result.empty()) result = "ok";
        // The child then leaves through _exit, which skips the exit handlers and the flushing of
        // buffers it inherited from the test process.
        [[maybe_unused]] auto n = ::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // Stays empty if the child dies before it writes. That differs from "ok", so callers see a
    // crash as a failure.
    std::string result;
    char buf[256];
    // Reads until the pipe is at its end, which needs every write end closed: the parent's just
    // above, and the child's when it exits.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        result.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// What a run in a folder that cannot be written must do; "" when it does, else what went wrong.
std::string checkUnwritableFolder(const fs::path& locked) {
    // Problems are returned as text rather than raised as expectations, because this may run in
    // the child of asNobody.
    const std::string before = readBytes(locked / kSettingsFileName);
    GameRun run(locked);
    if (run.errors() != 1) return "expected one error line, got " + std::to_string(run.errors());
    if (!run.engine.log().contains("cannot be written")) return "the line does not say why";
    if (run.settings->store().persistent()) return "settings claim to persist";
    // Being unable to write must not keep the run from reading: the stored 1 is loaded although
    // the store does not persist.
    if (run.settings->read("BGSoundStatusIsOff") != 1) return "the stored value was not read";
    run.settings->write("BGSoundStatusIsOff", 0);
    if (run.settings->read("BGSoundStatusIsOff") != 0) return "a write was not kept in memory";
    // The write above changed the value to 0 in memory only, so the file must still hold its
    // earlier bytes.
    if (readBytes(locked / kSettingsFileName) != before) return "the file was changed";
    return "";
}

TEST(PlatformSettings, AFolderThatCannotBeWrittenIsReportedAndReadOnceIntoMemory) {
    TempFolder dir;
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    {
        // The value goes in while the folder can still be written, and the store is closed before
        // the modes change. Afterwards the folder allows listing and entering but no new files.
        auto opened = SqliteSettingsStore::open(locked / kSettingsFileName);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->write("BGSoundStatusIsOff", 1);
    }
    // The game makes its file for its owner alone; the other user below must still read it.
    ::chmod((locked / kSettingsFileName).c_str(), 0644);
    ::chmod(locked.c_str(), 0555);
    ::chmod(dir.path.c_str(), 0755);
    if (::geteuid() != 0) {
        EXPECT_EQ(checkUnwritableFolder(locked), "");
        return;
    }
    EXPECT_EQ(asNobody([&] { return checkUnwritableFolder(locked); }), "ok");
}

// A store whose writes fail on demand, counting what reaches it.
class FlakyStore : public SettingsStore {
public:
    bool failing = false;
    // Counts attempts, so a write that fails is included.
    int writes = 0;
    std::map<std::string, std::int32_t, std::less<>> loadAll() override { return {{"kept", 4}}; }
    std::string write(std::string_view, std::int32_t) override {
        ++writes;
        // An empty string means success; any other text is the reason for the failure.
        return failing ? "disk full" : "";
    }
    std::string location() const override { return "flaky"; }
    bool persistent() const override { return true; }
};

TEST(PlatformSettings, FailedWritesAreReportedOnceKeptForTheRunAndRetried) {
    Engine e;
    e.log().setEcho(false);
    auto owned = std::make_unique<FlakyStore>();
    // Taken before the pointer is moved away. The object itself stays where it is, so the test can
    // go on steering it while the engine keeps it alive.
    FlakyStore& store = *owned;
    Settings& s = e.addModule<Settings>(std::move(owned));
    EXPECT_EQ(s.read("kept"), 4);

    // The first of these two writes reaches the store; the second changes nothing and is skipped,
    // so the count is 1.
    s.write("ConsentSet", 1);
    s.write("ConsentSet", 1);
    EXPECT_EQ(store.writes, 1) << "an unchanged value already stored costs no write";

    store.failing = true;
    s.write("SoundStatusIsOff", 1);
    s.write("BGSoundStatusIsOff", 1);
    EXPECT_EQ(e.log().count(LogLevel::Error), 1u) << "one line, not one per write";
    EXPECT_EQ(s.read("SoundStatusIsOff"), 1);

    store.failing = false;
    // Memory already holds this value, yet it must be written: only a value that has reached the
    // store may be skipped as unchanged.
    const int before = store.writes;
    s.write("SoundStatusIsOff", 1);
    EXPECT_EQ(store.writes, before + 1) << "a value that never reached the store is written again";
    store.failing = true;
    // The success in between ends the first fault, so this failure counts as a new one and brings
    // the total to 2 lines.
    s.write("SoundStatusIsOff", 0);
    EXPECT_EQ(e.log().count(LogLevel::Error), 2u) << "a new failure after a success is reported";
}

// What another connection reads from the settings file while the game still runs.
std::map<std::string, std::int32_t, std::less<>> onDisk(const fs::path& file) {
    std::map<std::string, std::int32_t, std::less<>> out;
    sqlite3* db = nullptr;
    // A separate read-only connection sees committed rows only, never what the run still holds in
    // memory. If the file cannot be opened or queried, the map stays empty and a comparison with
    // expected values fails.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out.emplace(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                            sqlite3_column_int(s, 1));
        // Finalizing a null statement does nothing, so this also holds when the query could not be
        // prepared.
        sqlite3_finalize(s);
    }
    // SQLite usually hands back a connection even when opening fails, so it is closed on both
    // paths.
    sqlite3_close_v2(db);
    return out;
}

std::size_t linesContaining(const Log& log, std::string_view text) {
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    std::size_t n = 0;
    for (const LogLine& line : log.lines())
        n += line.text.find(text) != std::string::npos;
    return n;
}

// A value that met a full disk waits and reaches the file once the disk has room again, however
// the run goes on: with the next write (of another key), by the retry a second later, or at the
// end of the run.
TEST(PlatformSettings, AValueThatMetAFullDiskReachesTheFileOnceItCanBeWritten) {
    enum class Then { AnotherWrite, ASecondOfFrames, TheEnd };
    struct Case {
        const char* what;
        Then then;
    };
    const std::vector<Case> cases = {
        {"the next write", Then::AnotherWrite},
        {"a second of frames", Then::ASecondOfFrames},
        {"the end of the run", Then::TheEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir / kSettingsFileName;
        // The first value is stored before the disk fills and the other two meet the full disk;
        // one of the cases adds a fourth below.
        std::map<std::string, std::int32_t, std::less<>> expected = {
            {"ConsentSet", 1}, {"SoundStatusIsOff", 1}, {"LocksStatus2", 1}};
        {
            GameRun run(dir.path, MissingFolder::Report, FaultyVfs::name());
            run.settings->write("ConsentSet", 1);
            FaultyVfs::diskFull = true;
            run.settings->write("SoundStatusIsOff", 1);
            run.settings->write("LocksStatus2", 1);
            run.engine.runFrame();
            EXPECT_EQ(run.errors(), 1u) << "one line for the full disk";
            // The single line names the value that failed first; LocksStatus2 fails after it and
            // adds none.
            EXPECT_TRUE(run.engine.log().contains("could not store 'SoundStatusIsOff'"));
            for (int i = 0; i < 90; ++i)
                run.engine.runFrame();  // retries while the disk is full stay quiet
            EXPECT_EQ(run.errors(), 1u);
            // Neither waiting value may be in the file yet, or the checks after the disk has room
            // would prove nothing.
            EXPECT_EQ(onDisk(file),
                      (std::map<std::string, std::int32_t, std::less<>>{{"ConsentSet", 1}}));
            FaultyVfs::diskFull = false;
            if (c.then == Then::AnotherWrite) {
                // Writing one other key must carry both waiting values along, so the file holds
                // four rows right afterwards.
                run.settings->write("BGSoundStatusIsOff", 1);
                expected["BGSoundStatusIsOff"] = 1;
                EXPECT_EQ(onDisk(file), expected);
            } else if (c.then == Then::ASecondOfFrames) {
                // Enough frames to pass the retry interval of a second, with no write to set off
                // the storing.
                for (int i = 0; i < 61; ++i)
                    run.engine.runFrame();
                EXPECT_EQ(onDisk(file), expected) << "stored without another write";
            }
            EXPECT_EQ(run.errors(), 1u);
            // In the last case nothing has been retried at this point. The values go out when the
            // run is destroyed, and its log goes with it, so only the file can be checked.
            if (c.then != Then::TheEnd) {
                EXPECT_EQ(linesContaining(run.engine.log(), "can be written again"), 1u);
            }
        }
        FaultyVfs::diskFull = false;
        GameRun next(dir.path);
        EXPECT_EQ(next.errors(), 0u);
        EXPECT_EQ(next.settings->all(), expected);
    }
}

// Another program holding the file locked never makes the game wait (SQLite is never asked to
// sleep for the lock); the values wait in memory and reach the file once the lock is gone,
// reported once however many writes follow. A second game sharing the folder, writing in turn
// with the first, reports nothing at all.
TEST(PlatformSettings, AFileLockedByAnotherProgramIsNeverWaitedFor) {
    struct Case {
        const char* what;
        const char* lockSql;
        bool beforeTheStart;  // the lock is there when the game opens the file
    };
    // BEGIN IMMEDIATE blocks other writers but leaves readers alone. With a write-ahead log BEGIN
    // EXCLUSIVE does no more than that, so the second case also sets the exclusive locking mode,
    // which keeps readers out too.
    const std::vector<Case> cases = {
        {"a write lock taken during the run", "BEGIN IMMEDIATE", false},
        {"an exclusive lock from before the start",
         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM settings", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir / kSettingsFileName;
        { GameRun(dir.path).settings->write("ConsentSet", 1); }
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
        auto lock = [&] {
            ASSERT_EQ(sqlite3_exec(holder, c.lockSql, nullptr, nullptr, nullptr), SQLITE_OK);
        };
        if (c.beforeTheStart) lock();
        {
            GameRun run(dir.path, MissingFolder::Report, FaultyVfs::name());
            // Taken only after the store has opened, so here the lock is first met by a write.
            if (!c.beforeTheStart) lock();
            // Reset after opening, so the count covers the writes and frames that follow.
            FaultyVfs::sleeps = 0;
            // Three writes with 70 frames after each make 210 frames, so both new writes and timed
            // retries run into the lock, and still only one error line is allowed.
            for (int i = 0; i < 3; ++i) {
                run.settings->write("LocksStatus" + std::to_string(i), 1);
                for (int f = 0; f < 70; ++f)
                    run.engine.runFrame();  // the retries a second apart meet the lock too
            }
            EXPECT_EQ(FaultyVfs::sleeps, 0) << "the main thread waited for the lock";
            EXPECT_EQ(run.errors(), 1u);
            EXPECT_EQ(run.settings->read("LocksStatus2"), 1);

            // The commit ends the transaction, but a connection in exclusive locking mode keeps
            // its file lock; closing it lets go in both cases.
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            for (int f = 0; f < 61; ++f)
                run.engine.runFrame();
            // No new write has happened since the lock went, so a retry must have stored all three
            // waiting values.
            EXPECT_EQ(onDisk(file),
                      (std::map<std::string, std::int32_t, std::less<>>{{"ConsentSet", 1},
                                                                        {"LocksStatus0", 1},
                                                                        {"LocksStatus1", 1},
                                                                        {"LocksStatus2", 1}}));

            GameRun second(dir.path);
            // The values alternate, so each write is a real change and is not skipped. The last
            // round has i = 99 and 99 % 2 = 1, which is why both keys are expected to read 1 at
            // the end.
            for (int i = 0; i < 100; ++i) {
                run.settings->write("SoundStatusIsOff", i % 2);
                second.settings->write("BGSoundStatusIsOff", i % 2);
                run.engine.runFrame();
                second.engine.runFrame();
            }
            // Still the one recovery from before: taking turns with the second game must not cause
            // a new fault and a new recovery.
            EXPECT_EQ(linesContaining(run.engine.log(), "can be written again"), 1u);
            EXPECT_EQ(second.engine.log().lines().size(), 0u);
            EXPECT_EQ(run.errors(), 1u);
        }
        GameRun next(dir.path);
        EXPECT_EQ(next.settings->read("LocksStatus2"), 1);
        EXPECT_EQ(next.settings->read("SoundStatusIsOff"), 1);
        EXPECT_EQ(next.settings->read("BGSoundStatusIsOff"), 1);
    }
}

// A switch set just before the end, while another process writes the file: the end of the run
// waits a moment for the lock rather than lose it (the wait is SQLite's, through the file
// layer, which lets the lock go at its first sleep).
TEST(PlatformSettings, AValueStillWaitingAtTheEndWaitsForTheLockAMoment) {
    TempFolder dir;
    const fs::path file = dir / kSettingsFileName;
    { GameRun(dir.path).settings->write("ConsentSet", 1); }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    {
        GameRun run(dir.path, MissingFolder::Report, FaultyVfs::name());
        // Locked after the store has opened, so the value written below has to wait in memory.
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        FaultyVfs::sleeps = 0;
        run.settings->write("BGSoundStatusIsOff", 1);
        EXPECT_EQ(FaultyVfs::sleeps, 0) << "no wait during the run";
        // Set only now, so it acts during the destruction of the run at the end of this block. The
        // first sleep releases the lock; later sleeps find holder null and return.
        FaultyVfs::onSleep = [&holder] {
            if (!holder) return;
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        };
    }
    // The function refers to the local variable holder, so it must be removed before the test
    // returns.
    FaultyVfs::onSleep = nullptr;
    // Shows that the end of the run really met the lock and waited, rather than finding the file
    // free.
    EXPECT_GT(FaultyVfs::sleeps, 0);
    // If no sleep came, the lock is still held; closing drops it so that the next run can open the
    // file.
    if (holder) sqlite3_close(holder);
    GameRun next(dir.path);
    EXPECT_EQ(next.settings->read("BGSoundStatusIsOff"), 1);
}

// A file that is fine but cannot be used at the moment is never set aside: its values are kept
// for the run with one error line, and the first write after the cause is gone stores them all.
TEST(PlatformSettings, AHealthyFileThatCannotBeUsedNowIsKeptAndWrittenOnceItCan) {
    struct Case {
        const char* what;
        const char* vfs;
        // The first sets up the fault on a healthy, closed file; the second takes it away while
        // the run is still going.
        std::function<void(const fs::path&)> make, mend;
        const char* why;
    };
    // Declared outside the cases because one function opens the connection and another closes it;
    // both capture it by reference.
    sqlite3* holder = nullptr;  // another program's connection, holding the file locked
    const std::vector<Case> cases = {
        {"a full disk", FaultyVfs::name(), [](const fs::path&) { FaultyVfs::diskFull = true; },
         [](const fs::path&) { FaultyVfs::diskFull = false; }, "I/O error"},
        {"a folder in place of the write-ahead log", nullptr,
         [](const fs::path& f) { fs::create_directory(f.string() + "-wal"); },
         [](const fs::path& f) { fs::remove(f.string() + "-wal"); }, "-wal' is not a file"},
        {"a lock held by another program", nullptr,
         [&holder](const fs::path& f) {
             ASSERT_EQ(sqlite3_open(f.c_str(), &holder), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder,
                                    "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                    " SELECT count(*) FROM settings",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         [&holder](const fs::path&) {
             sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
             sqlite3_close(holder);
         },
         "locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir / kSettingsFileName;
        {
            GameRun earlier(dir.path);
            earlier.settings->write("LocksStatus1", 1);
            earlier.settings->write("ConsentSet", 1);
        }
        // The earlier run has closed by now, so these bytes are the settled file, without a log
        // beside it.
        const std::string before = readBytes(file);
        c.make(file);
        {
            GameRun run(dir.path, MissingFolder::Report, c.vfs);
            EXPECT_EQ(run.errors(), 1u);
            EXPECT_TRUE(run.engine.log().contains("the file is kept as it is"));
            EXPECT_TRUE(run.engine.log().contains(c.why)) << run.engine.log().lines().back().text;
            // For the run, the values must be readable even though the file cannot be used
            // normally.
            EXPECT_EQ(run.settings->read("LocksStatus1"), 1) << "the values are there";
            run.settings->write("LocksStatus3", 1);
            EXPECT_EQ(run.settings->read("LocksStatus3"), 1);
            EXPECT_EQ(run.errors(), 1u) << "one line for the whole fault";
            EXPECT_TRUE(asideFiles(dir.path).empty());
            EXPECT_TRUE(readBytes(file) == before) << "the file is untouched";

            c.mend(file);
            // One write after the cause is gone must also store LocksStatus3, which was set during
            // the fault.
            run.settings->write("SoundStatusIsOff", 1);
            EXPECT_EQ(run.errors(), 1u);
            EXPECT_TRUE(run.settings->store().persistent());
        }
        GameRun next(dir.path);
        EXPECT_EQ(next.errors(), 0u);
        // Two values from the earlier run, one set during the fault and one after it: none may be
        // missing.
        EXPECT_EQ(next.settings->all(),
                  (std::map<std::string, std::int32_t, std::less<>>{{"ConsentSet", 1},
                                                                    {"LocksStatus1", 1},
                                                                    {"LocksStatus3", 1},
                                                                    {"SoundStatusIsOff", 1}}));
    }
}

TEST(PlatformSettings, ADamagedFileThatStillGivesItsRowsIsCarriedIntoTheFreshOne) {
    TempFolder dir;
    const fs::path file = dir / kSettingsFileName;
    {
        auto opened = SqliteSettingsStore::open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        std::map<std::string, std::int32_t, std::less<>> rows;
        // Each key carries its own value, as in key17 with 17, so a row mixed up in the rescue
        // shows at the end. The number of rows is what later leaves whole pages free.
        for (int i = 0; i < 3000; ++i)
            rows["key" + std::to_string(i)] = i;
        ASSERT_EQ(opened.store->writeAll(rows), "");
    }
    {
        // Rows deleted by hand leave pages on the free-list; then its count in the header is
        // made wrong: the integrity check fails while every row still reads.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // Removes the values 2000 to 2999, so 2000 rows stay. The pages this empties go to the
        // free-list.
        ASSERT_EQ(
            sqlite3_exec(db, "DELETE FROM settings WHERE value >= 2000", nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closing brings the main file up to date, so that the header edited below is the current
        // one.
        sqlite3_close(db);
        std::string bytes = readBytes(file);
        // The header keeps the number of free pages as four big-endian bytes at offset 36, so byte
        // 39 is the lowest of them. It must not be zero, or there may be no free pages to
        // miscount.
        ASSERT_NE(bytes[39], '\0') << "pages on the free-list";
        // Adding 5 turns, say, 7 free pages into 12. Even if the byte wraps round, it differs from
        // the true count, and no row is touched.
        bytes[39] = static_cast<char>(bytes[39] + 5);
        writeBytes(file, bytes);
    }
    {
        GameRun run(dir.path);
        EXPECT_EQ(run.errors(), 1u);
        EXPECT_TRUE(run.engine.log().contains("with the 2000 values it still held"))
            << run.engine.log().lines().back().text;
        EXPECT_EQ(asideFiles(dir.path).size(), 1u);
        EXPECT_EQ(run.settings->all().size(), 2000u);
    }
    GameRun next(dir.path);
    EXPECT_EQ(next.errors(), 0u);
    const auto all = next.settings->all();
    ASSERT_EQ(all.size(), 2000u);
    for (const auto& [key, value] : all)
        EXPECT_EQ(key, "key" + std::to_string(value));
}

// A run on a read-only file leaves the write-ahead log and its index behind read-only; once the
// file is writable again, so must they be, or every later write fails.
TEST(PlatformSettings, CompanionFilesLeftReadOnlyAreMadeWritableAgain) {
    // The folder is opened to everyone because the check may run as nobody, who has to create the
    // file there and so becomes its owner.
    TempFolder dir;
    ::chmod(dir.path.c_str(), 0777);
    const fs::path file = dir / kSettingsFileName;
    EXPECT_EQ(
        asNobody([&]() -> std::string {
            { GameRun(dir.path).settings->write("LocksStatus1", 1); }
            ::chmod(file.c_str(), 0444);
            { GameRun readOnly(dir.path); }
            struct stat wal {};
            // Guards the test itself: without a read-only log left behind, the run below would
            // have nothing to repair and would pass without testing it.
            if (::stat((file.string() + "-wal").c_str(), &wal) != 0 || (wal.st_mode & 0222) != 0)
                return "the read-only run left no read-only log behind";
            ::chmod(file.c_str(), 0644);
            {
                GameRun run(dir.path);
                if (run.errors() != 0) return run.engine.log().lines().back().text;
                run.settings->write("LocksStatus2", 1);
                if (run.errors() != 0) return run.engine.log().lines().back().text;
            }
            // Checks the file and not only the log: a write that failed quietly would show here as
            // a missing value.
            GameRun next(dir.path);
            if (next.settings->read("LocksStatus2") != 1) return "the value was lost";
            return "";
        }),
        "ok");
}

// Companion files of another user that cannot be made writable: said once at start, the values
// kept in memory, and no line per write.
TEST(PlatformSettings, CompanionFilesThatCannotBeWrittenAreReportedOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user to own the companion files";
    TempFolder dir;
    ::chmod(dir.path.c_str(), 0777);
    // The main file is made writable for all, so the only obstacles are the two companion files,
    // which belong to root and are read-only for nobody.
    const fs::path file = dir / kSettingsFileName;
    { GameRun(dir.path).settings->write("LocksStatus1", 1); }
    ::chmod(file.c_str(), 0666);
    for (const char* suffix : {"-wal", "-shm"}) {
        writeBytes(file.string() + suffix, "");
        ::chmod((file.string() + suffix).c_str(), 0444);
    }
    EXPECT_EQ(asNobody([&]() -> std::string {
                  GameRun run(dir.path);
                  if (run.errors() != 1) return "expected one error line at start";
                  // The line must name the companion file, since the settings file itself is
                  // writable and would mislead whoever reads the log.
                  if (!run.engine.log().contains("-wal' cannot be written"))
                      return "the line does not name the file: " +
                             run.engine.log().lines().back().text;
                  if (run.settings->read("LocksStatus1") != 1) return "the stored value was lost";
                  run.settings->write("LocksStatus2", 1);
                  run.settings->write("LocksStatus3", 1);
                  // The total is still the one line from the start, after two writes that could
                  // not be stored.
                  if (run.errors() != 1) return "a line per write";
                  if (run.settings->read("LocksStatus3") != 1) return "a write was not kept";
                  return "";
              }),
              "ok");
}

TEST(PlatformSettings, TheDefaultDataFolderFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;   // null: unset
        const char* home;  // null: unset
        const char* expected;
    };
    // The variable counts only when it holds an absolute path; a relative or empty value falls
    // back to the home folder. With neither variable set, the result is an empty path.
    const std::vector<Case> cases = {
        {"/data/x", "/home/kid", "/data/x/yard"},
        {nullptr, "/home/kid", "/home/kid/.local/share/yard"},
        {"relative/dir", "/home/kid", "/home/kid/.local/share/yard"},
        {"", "/home/kid", "/home/kid/.local/share/yard"},
        {nullptr, nullptr, ""},
    };
    // Copies the text, because the pointer from getenv may no longer be valid once the variable is
    // changed.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    // Null removes the variable, which is a different case from setting it to an empty string;
    // both occur in the table.
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // The environment is shared by the whole process, so it is restored after the loop. The loop
    // uses EXPECT, which lets a failed case carry on to that point.
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(defaultDataFolder("yard").string(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);
}

TEST(PlatformSettings, TheFileKeepsAWriteAheadLog) {
    TempFolder dir;
    auto opened = SqliteSettingsStore::open(dir / kSettingsFileName);
    ASSERT_TRUE(opened.store) << opened.error;
    EXPECT_EQ(opened.store->journalMode(), "wal");
    // A second file, so that its journal mode comes from the argument and not from what the first
    // store left in its file.
    auto rollback =
        SqliteSettingsStore::open(dir / "other.db", SqliteSettingsStore::Journal::Delete);
    ASSERT_TRUE(rollback.store) << rollback.error;
    EXPECT_EQ(rollback.store->journalMode(), "delete");
}

}  // namespace
}  // namespace engine
