// What the headless soak and the window soak share: the scenario file read whole, and a round
// played by a fresh game on a fresh data folder, removed after it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/game_host.h"

namespace soak {

/// The whole text of the scenario file, or nothing (with a line on stderr) when it cannot be read.
inline std::optional<std::string> readScript(const std::filesystem::path& script) {
    std::ifstream in(script);
    if (!in) {
        std::cerr << script.string() << ": cannot be read\n";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// One round: `play` is given the options of a fresh, quiet game with the built assets and a
/// data folder of its own (`name`-XXXXXX in the temporary folder, removed after) and returns the
/// scenario's exit code; 2 when no folder could be made.
template <class Play>
int inFreshFolder(const char* name, Play&& play) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return 2;
    app::HostOptions options;
    options.assets = TRUCKYARD_ASSET_DIR;
    options.data = fs::path(pattern);
    options.quiet = true;
    const int result = play(std::move(options));
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return result;
}

}  // namespace soak
