// The command line of the truckyard executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/game_host.h"
#include "app/sdl_window.h"

namespace app {

struct Options {
    HostOptions host;
    WindowOptions window;
    std::optional<std::filesystem::path> script;  ///< --script FILE (headless scenario)
    long frames = 0;  ///< --frames N: headless runs without a script run this many frames
    bool help = false;
};

/// Parses the arguments; a faulty command line is a std::invalid_argument naming the argument.
Options parseOptions(int argc, char** argv);
const char* usage();

}  // namespace app
