// Runs scenario files against the real game, headless: the scripted input source, the null
// audio backend's record, the simulated advertising network and an offscreen painter for
// screenshots.
#pragma once

#include "app/game_host.h"
#include "engine/automation/scenario.h"

namespace app {

class ScenarioHost : public engine::ScenarioHost {
public:
    /// The host must be headless. The device reports a local network until told otherwise.
    explicit ScenarioHost(GameHost& host);

    engine::Engine& engine() override { return host_.engine(); }
    void launch() override;
    void writeSetting(const std::string& key, int value) override;
    std::optional<int> readSetting(const std::string& key) override;
    void setNetwork(const std::string& reachability) override;
    void setAdFill(bool fill) override;
    void setAdLatency(float seconds) override;
    std::string advertShowing() override;
    bool watchAdvert() override;
    bool closeAdvert() override;
    int adRequests(const std::string& kind) override;
    std::optional<std::map<std::string, std::string>> lastAdExtras(
        const std::string& kind) override;
    bool adConsent() override;
    void pointerDown(engine::Vec2 screen) override;
    void pointerMove(engine::Vec2 screen) override;
    void pointerUp(engine::Vec2 screen) override;
    void backKey() override;
    bool quitRequested() override;
    SourceState sourceState(engine::Component& source) override;
    engine::Vec2 screenPointOf(engine::SceneObject& object) override;
    bool screenshot(const std::string& file, std::string& error) override;

private:
    GameHost& host_;
};

/// Where an object is on the screen, in reference pixels: a UI element's rectangle centre,
/// otherwise its world position seen by the main camera.
engine::Vec2 screenPointOf(engine::Engine& engine, engine::SceneObject& object);

/// Runs a scenario file headless; returns the exit code (0 passed, 1 failed, 2 malformed).
int runScenarioFile(GameHost& host, const std::filesystem::path& file);

}  // namespace app
