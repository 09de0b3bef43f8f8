// Everything the game runs on, wired together: the engine with its modules (input, UI, physics,
// tweens, audio, settings, device, advertising network, content, rendering) and the game's
// types, configured by the build settings in assets/settings.json. The window and the headless
// scenario runner both drive a GameHost.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
class AdNetwork;
class Audio;
class Content;
class Device;
class InputSystem;
class RenderSystem;
class Settings;
class SimulatedAdNetwork;
class UiSystem;
}  // namespace engine

namespace app {

struct HostOptions {
    std::filesystem::path assets;               ///< the built assets folder
    std::optional<std::filesystem::path> data;  ///< --data DIR; default the user's data folder
    bool offline = false;                       ///< --offline: the device reports no network
    std::optional<std::uint64_t> seed;          ///< --seed N; see startingSeed
    std::string scene = "0MainScene";           ///< --scene NAME
    bool headless = false;                      ///< no audio device; scripted input
    bool quiet = false;                         ///< --quiet: only warnings and errors on stderr
    bool verbose = false;                       ///< --verbose: a window run echoes every line
};

/// The random generator's seed: --seed when given, 1 for a headless run (scenarios and tests
/// repeat exactly), else a fresh one from the system's random source and the clock, so that each
/// session of the window game draws its own mini-games.
std::uint64_t startingSeed(const HostOptions& options);
/// Whether every log line is echoed on stderr, or only warnings and errors: a headless run
/// echoes everything unless --quiet; a window run only with --verbose (and never with --quiet).
bool echoesEverything(const HostOptions& options);

class GameHost {
public:
    explicit GameHost(HostOptions options);
    ~GameHost();

    engine::Engine& engine() { return engine_; }
    const HostOptions& options() const { return options_; }
    /// The seed the random generator started from.
    std::uint64_t seed() const { return seed_; }

    /// Loads the start scene; it takes effect in the next frame.
    void launch();
    /// After launch() and a frame: whether a scene is being played (false when the start scene
    /// is unknown or its content failed to load).
    bool startSceneLoaded() const;

    engine::Settings& settings() { return *settings_; }
    engine::Device& device() { return *device_; }
    engine::AdNetwork& ads() { return *ads_; }
    engine::SimulatedAdNetwork& simulatedAds() { return *simulated_; }
    engine::InputSystem& input() { return *input_; }
    engine::UiSystem& ui() { return *ui_; }
    engine::Audio& audio() { return *audio_; }
    engine::Content& content() { return *content_; }
    engine::RenderSystem& render() { return *render_; }

private:
    HostOptions options_;
    std::uint64_t seed_ = 1;
    engine::Engine engine_;
    engine::Settings* settings_ = nullptr;
    engine::Device* device_ = nullptr;
    engine::AdNetwork* ads_ = nullptr;
    engine::SimulatedAdNetwork* simulated_ = nullptr;
    engine::InputSystem* input_ = nullptr;
    engine::UiSystem* ui_ = nullptr;
    engine::Audio* audio_ = nullptr;
    engine::Content* content_ = nullptr;
    engine::RenderSystem* render_ = nullptr;
};

/// The assets folder next to the executable's folder (build/<preset>/assets), else the installed
/// one (share/truckyard beside bin/).
std::filesystem::path defaultAssetFolder(const char* argv0);

}  // namespace app
