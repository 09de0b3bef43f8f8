// What a stored setting costs: a durable write (one transaction, synchronous FULL) with the
// write-ahead log the game uses and with the rollback journal it falls back to, and a read,
// which comes from memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/platform/sqlite/sqlite_settings.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "settings-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
};

void BM_SettingsWrite(benchmark::State& state) {
    Folder dir;
    const auto journal = state.range(0) ? engine::SqliteSettingsStore::Journal::Wal
                                        : engine::SqliteSettingsStore::Journal::Delete;
    auto opened = engine::SqliteSettingsStore::open(dir.path / engine::kSettingsFileName, journal);
    if (!opened.store) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    std::int32_t v = 0;
    for (auto _ : state) {
        // A value that changes, so every write reaches the disk.
        const std::string error = opened.store->write("SoundStatusIsOff", ++v & 1);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetLabel(opened.store->journalMode());
}
BENCHMARK(BM_SettingsWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SettingsRead(benchmark::State& state) {
    Folder dir;
    engine::Engine e;
    e.log().setEcho(false);
    auto& s = e.addModule<engine::Settings>(engine::openSettingsStore(dir.path, e.log()));
    for (int i = 0; i < 20; ++i)
        s.write("LocksStatus" + std::to_string(i), i & 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.read("LocksStatus7"));
}
BENCHMARK(BM_SettingsRead);

void BM_SettingsOpen(benchmark::State& state) {
    Folder dir;
    {
        engine::Log log;
        log.setEcho(false);
        auto store = engine::openSettingsStore(dir.path, log);
        for (int i = 0; i < 20; ++i)
            store->write("LocksStatus" + std::to_string(i), 1);
    }
    for (auto _ : state) {
        engine::Log log;
        log.setEcho(false);
        auto store = engine::openSettingsStore(dir.path, log);
        benchmark::DoNotOptimize(store->loadAll().size());
    }
}
BENCHMARK(BM_SettingsOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
