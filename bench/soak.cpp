// The soak run: the full trip (tests/scenarios/trip.scn) played headless over and over, each
// round a fresh game on a fresh data folder in this one process, for the given number of
// minutes (or for a number of rounds: the test suite plays a few). Every `--every` seconds it
// prints the resident memory and the open files, so that a leak shows as a line that keeps
// climbing.
//
//   build/release/bench/soak [--minutes M | --rounds N] [--every S] [--script FILE]
//
// Exits 1 when any round failed (its report goes to stderr), 0 otherwise.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/game_host.h"
#include "app/scenario_host.h"
#include "engine/automation/scenario.h"
#include "game/register_game.h"
#include "soak_round.h"

namespace {

namespace fs = std::filesystem;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

long openFiles() {
    long n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// One round: a fresh game, the whole scenario; the scenario's exit code.
int playRound(const std::string& source) {
    return soak::inFreshFolder("truckyard-soak", [&](app::HostOptions options) {
        options.headless = true;
        app::GameHost host(options);
        app::ScenarioHost scenarioHost(host);
        std::ostringstream report;
        engine::ScenarioRunner runner(scenarioHost, report, game::scenarioGame());
        const int result = runner.runSource(source);
        if (result != 0) std::cerr << report.str();
        return result;
    });
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 1, every = 30;
    long maxRounds = 0;  // 0: run for the minutes
    fs::path script = TRUCKYARD_TRIP_SCENARIO;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--minutes")
            minutes = std::atof(argv[i + 1]);
        else if (a == "--every")
            every = std::atof(argv[i + 1]);
        else if (a == "--rounds")
            maxRounds = std::atol(argv[i + 1]);
        else if (a == "--script")
            script = argv[i + 1];
        else {
            std::cerr << "usage: soak [--minutes M | --rounds N] [--every S] [--script FILE]\n";
            return 2;
        }
    }
    const std::optional<std::string> source = soak::readScript(script);
    if (!source) return 2;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(minutes * 60);
    auto nextReport = start;
    long rounds = 0, failed = 0;
    auto report = [&] {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%8.0f s  %6ld rounds  %4ld failed  %8.1f MB resident  %4ld open files\n",
                    seconds, rounds, failed, residentMegabytes(), openFiles());
        std::fflush(stdout);
    };
    while (maxRounds > 0 ? rounds < maxRounds : Clock::now() < end) {
        if (playRound(*source) != 0) ++failed;
        ++rounds;
        if (Clock::now() >= nextReport) {
            report();
            nextReport +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(every));
        }
    }
    report();
    return failed == 0 ? 0 : 1;
}
