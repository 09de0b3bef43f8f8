// A child process writes settings in a loop and is killed with SIGKILL at random moments; after
// each kill every write that had returned must be in the file, and the file must open cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "engine/platform/settings.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

constexpr int kKills = 60;
constexpr int kKeys = 24;  // values cycle over these keys, so writes both insert and update

std::string keyOf(std::int32_t value) {
    return "LocksStatus" + std::to_string(value % kKeys);
}

// What the child reports through its pipe, one record per step.
struct Note {
    char what;  // 'R' store open, 'B' write begins, 'D' write returned, 'F' write failed
    std::int32_t value;
};

[[noreturn]] void writeForever(const std::filesystem::path& folder, std::int32_t first, int out) {
    Log log;
    log.setEcho(false);
    auto store = openSettingsStore(folder, log);
    auto note = [out](char what, std::int32_t value) {
        const Note n{what, value};
        if (::write(out, &n, sizeof n) != sizeof n) ::_exit(3);
    };
    if (!store->persistent() || log.count(LogLevel::Error) != 0) ::_exit(2);
    note('R', 0);
    for (std::int32_t v = first;; ++v) {
        note('B', v);
        if (!store->write(keyOf(v), v).empty()) {
            note('F', v);
            ::_exit(4);
        }
        note('D', v);
    }
}

TEST(PlatformSettingsCrash, EveryWriteThatReturnedSurvivesSigkill) {
    testing::TempFolder dir;
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 12000);
    std::map<std::string, std::int32_t> acknowledged;  // the last value whose write returned
    std::int32_t next = 1;
    int midWrite = 0;
    int returnedWrites = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1) + ", seed " + std::to_string(seed));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeForever(dir.path, next, fds[1]);
        }
        ::close(fds[1]);
        Note n{};
        ASSERT_EQ(::read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
        ASSERT_EQ(n.what, 'R') << "the child could not open the store cleanly";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own with status " << status;

        std::int32_t lastBegun = 0;
        std::int32_t lastDone = 0;
        while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            ASSERT_NE(n.what, 'F') << "a write failed in the child";
            if (n.what == 'B') lastBegun = n.value;
            if (n.what == 'D') {
                lastDone = n.value;
                acknowledged[keyOf(n.value)] = n.value;
                ++returnedWrites;
            }
        }
        ::close(fds[0]);
        const bool inFlight = lastBegun != 0 && lastBegun != lastDone;
        if (inFlight) ++midWrite;

        Log log;
        log.setEcho(false);
        auto store = openSettingsStore(dir.path, log);
        ASSERT_EQ(log.count(LogLevel::Error), 0u) << "the file did not open cleanly";
        ASSERT_TRUE(store->persistent());
        const auto stored = store->loadAll();
        for (const auto& [key, value] : acknowledged) {
            auto it = stored.find(key);
            ASSERT_NE(it, stored.end()) << key << " is lost";
            // The only write that may be there without having returned is the one in flight.
            const bool inFlightValue =
                inFlight && key == keyOf(lastBegun) && it->second == lastBegun;
            ASSERT_TRUE(it->second == value || inFlightValue)
                << key << " holds " << it->second << ", the write of " << value << " returned";
        }
        ASSERT_LE(stored.size(), static_cast<std::size_t>(kKeys));
        // A write in flight that made it is on disk now and must stay there.
        if (inFlight) {
            auto it = stored.find(keyOf(lastBegun));
            if (it != stored.end() && it->second == lastBegun) acknowledged[it->first] = lastBegun;
        }
        next = std::max({next, lastBegun, lastDone}) + 1;
    }
    std::printf("settings crash test: %d kills (%d during a write), %d writes returned, seed %u\n",
                kKills, midWrite, returnedWrites, seed);
    RecordProperty("kills", kKills);
    RecordProperty("killsDuringAWrite", midWrite);
    RecordProperty("writesReturned", returnedWrites);
    EXPECT_GT(returnedWrites, 0) << "no write ever returned: the kills came too early";
}

}  // namespace
}  // namespace engine
