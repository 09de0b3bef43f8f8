// The window soak: the full trip (tests/scenarios/trip.scn) played over and over in a real
// window, drawn by the window's painter with the advert card over it and heard through the real
// audio device, for the given number of minutes. Every `--every` seconds it prints the resident
// memory, split as smaps_rollup splits it (anonymous, file-backed), so that growth in the window
// path (textures, the driver's buffers, sounds, the advert card's pictures) shows as a line that
// keeps climbing. The headless soak (soak.cpp) covers the rest of the game.
//
// One window, renderer and painter last the whole session, as in a child's session; each round
// is a fresh game on a fresh data folder (the trip starts at the privacy notice and unlocks two
// trucks, which a stored round would skip). The trip's sound checks are left out: they read the
// record of the headless audio backend, which the real mixer does not keep. Frames are drawn as
// fast as the driver allows, not paced to the display, so a session plays more rounds than a
// child would in the same time.
//
//   DISPLAY=:NN build/release/bench/window_soak [--minutes M] [--every S] [--script FILE]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "app/advert_card.h"
#include "app/game_host.h"
#include "app/scenario_host.h"
#include "app/sdl_window.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl/sdl_mixer_backend.h"
#include "engine/automation/scenario.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"
#include "soak_round.h"

namespace {

namespace fs = std::filesystem;

struct Rollup {
    double rss = 0, anonymous = 0;  // MB
};

Rollup rollup() {
    std::ifstream in("/proc/self/smaps_rollup");
    Rollup r;
    std::string key;
    double kb = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        if (!(s >> key >> kb)) continue;
        if (key == "Rss:") r.rss = kb / 1024;
        if (key == "Anonymous:") r.anonymous = kb / 1024;
    }
    return r;
}

// The scenario without its checks of the headless audio record.
std::string withoutSoundChecks(const std::string& source) {
    std::istringstream in(source);
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.rfind("expect sound ", 0) == 0 || line.rfind("expect starts ", 0) == 0) continue;
        out += line;
        out += '\n';
    }
    return out;
}

int playRound(const std::string& source, engine::SdlPainter& painter) {
    return soak::inFreshFolder("truckyard-window-soak", [&](app::HostOptions options) {
        app::GameHost host(options);
        app::AdvertCard card(host.simulatedAds(), host.content().assets());
        host.render().addOverlay([&card](engine::Painter& p) { card.draw(p); });
        host.render().setPainter(&painter);
        app::ScenarioHost scenarioHost(host);
        std::ostringstream report;
        engine::ScenarioRunner runner(scenarioHost, report);
        const int result = runner.runSource(source);
        if (result != 0) std::cerr << report.str();
        host.render().setPainter(nullptr);
        engine::settleAudioBackend(host.audio().backend());
        return result;
    });
}

}  // namespace

int main(int argc, char** argv) {
    app::tuneAllocator();  // as the game's own main does
    double minutes = 30, every = 60;
    fs::path script = TRUCKYARD_TRIP_SCENARIO;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--minutes")
            minutes = std::atof(argv[i + 1]);
        else if (a == "--every")
            every = std::atof(argv[i + 1]);
        else if (a == "--script")
            script = argv[i + 1];
        else {
            std::cerr << "usage: window_soak [--minutes M] [--every S] [--script FILE]\n";
            return 2;
        }
    }
    const std::optional<std::string> text = soak::readScript(script);
    if (!text) return 2;
    const std::string source = withoutSoundChecks(*text);

    if (!app::openDisplay()) {
        std::cerr << app::kNoDisplay << "\n";
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    SDL_Window* window = SDL_CreateWindow("Truck Yard", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::cerr << "cannot draw in a window: " << SDL_GetError() << "\n";
        return 2;
    }
    engine::Log log;
    int failed = 0;
    {
        engine::SdlPainter painter(renderer, log);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(minutes * 60);
        std::atomic<long> rounds{0};
        std::atomic<int> failures{0};
        auto report = [&](const char* when) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const Rollup r = rollup();
            std::printf(
                "%8.0f s  %5ld rounds  %3d failed  %7.1f MB resident  %7.1f MB anonymous"
                "%s\n",
                seconds, rounds.load(), failures.load(), r.rss, r.anonymous, when);
            std::fflush(stdout);
        };
        // Sampled beside the rounds, which last minutes each in a window.
        std::mutex m;
        std::condition_variable done;
        bool finished = false;
        std::thread sampler([&] {
            std::unique_lock lock(m);
            auto next = start;
            while (!finished) {
                report("");
                next += std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(every));
                done.wait_until(lock, next, [&] { return finished; });
            }
        });
        while (Clock::now() < end) {
            if (playRound(source, painter) != 0) ++failures;
            ++rounds;
            std::lock_guard lock(m);
            report("  (a round ended)");
        }
        {
            std::lock_guard lock(m);
            finished = true;
        }
        done.notify_all();
        sampler.join();
        failed = failures.load();
        report("  (the end)");
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return failed == 0 ? 0 : 1;
}
