// The full trip (tests/scenarios/trip.scn: the menu, every truck's four stages, the unlocks and
// both mini-games) played headless as fast as the machine allows, --repeat N times (default 3),
// each in a fresh game and data folder. Prints the frames, the wall time, frames a second and
// how many times faster than real time (60 frames a second) each run went.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/game_host.h"
#include "app/scenario_host.h"
#include "engine/core/engine.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path script = fs::path(TRUCKYARD_SOURCE_DIR) / "tests" / "scenarios" / "trip.scn";
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--script") && i + 1 < argc)
            script = argv[++i];
        else {
            std::fprintf(stderr, "usage: trip_bench [--repeat N] [--script FILE]\n");
            return 2;
        }
    }
    for (int run = 0; run < repeat; ++run) {
        std::string folder = (fs::temp_directory_path() / "trip-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) return 1;
        app::HostOptions options;
        options.assets = app::defaultAssetFolder(argv[0]);
        options.data = folder;
        options.headless = true;
        options.quiet = true;
        const auto started = std::chrono::steady_clock::now();
        long frames = 0;
        int result = 0;
        {
            app::GameHost host(options);
            result = app::runScenarioFile(host, script);
            frames = static_cast<long>(host.engine().clock().frameCount());
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (result != 0) {
            std::fprintf(stderr, "trip_bench: the scenario did not pass (exit %d)\n", result);
            return 1;
        }
        std::printf("trip: frames %ld  %.3f s  %.0f frames/s  %.0fx real time\n", frames, seconds,
                    frames / seconds, frames / 60.0 / seconds);
    }
    return 0;
}
