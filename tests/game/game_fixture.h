// Runs the game headless on the content it ships, in a fresh data folder, on the fixed 60 fps
// clock: the fixture the game's script tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/game_host.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/engine.h"

namespace game::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct GameFixture : ::testing::Test {
    TempFolder data;
    std::unique_ptr<app::GameHost> host;

    /// Starts the game in `scene` (the menu by default); `online` sets what the device reports.
    void start(const std::string& scene = "0MainScene", bool online = true);
    /// Starts again on the same data folder, as a new run of the app would.
    void restart(const std::string& scene = "0MainScene", bool online = true);
    /// Ends the game and empties the data folder, as on a freshly installed device.
    void wipeData();

    engine::Engine& e() { return host->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e().runFrame();
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60))); }
    engine::SceneObject& find(const std::string& path);
    /// Presses and releases at the centre of an object (UI rectangle or world position).
    void tap(engine::SceneObject& o);
    /// Runs frames until the scene is active (at most `limit` seconds); whether it became so.
    bool waitForScene(const std::string& name, float limit = 10);
    /// Presses the next button of the loading screen once it shows.
    void passLoadingScreen();
    /// What a channel of the registered sound manager does ("loopSource1", ...).
    engine::AudioSourceRecord channel(const std::string& field);
    /// The clip of a sound manager field ("gasTruckEngineSound").
    engine::AudioClip clip(const std::string& field);
    /// Confirms the privacy notice on a first run (the menu must be showing).
    void confirmPrivacy();
    /// Taps the digits the open grown-ups' gate of the menu asks for, on its keypad.
    void answerGate();
    /// Runs `n` frames and returns how far `wheel` turned about its z axis meanwhile, in degrees,
    /// counter-clockwise positive (summed frame by frame, so whole turns count).
    float turnOver(int n, const engine::SceneObject& wheel);
    /// Count of log lines containing `text` since `since`.
    int logCount(const std::string& text, std::uint64_t since = 0);
};

}  // namespace game::testing
