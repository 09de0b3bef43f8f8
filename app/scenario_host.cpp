/*
 * Runs a scenario file against a GameHost. runScenarioFile() reads the text, adds the advert card
 * to the renderer and hands the script to an engine::ScenarioRunner, which reaches the game
 * through ScenarioHost. The methods of that class pass commands on to the settings, device,
 * simulated adverts, scripted input and audio, or read their state back. Network states and advert
 * kinds arrive as names and are translated here; an unknown name changes nothing or yields an
 * empty answer. The runner's result code goes back to main() as the exit code.
 */
#include "app/scenario_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/advert_card.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/content/content.h"
#include "engine/core/camera.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"
#include "engine/ui/rect_transform.h"
#include "game/register_game.h"

namespace app {

ScenarioHost::ScenarioHost(GameHost& host) : host_(host) {
    // The override replaces the machine's own network state, so a scenario starts from the same
    // reachability wherever it runs.
    host_.device().setReachabilityOverride(host_.options().offline ? engine::Reachability::None
                                                                   : engine::Reachability::Local);
}

void ScenarioHost::launch() {
    // This only requests the scene; the frame that follows carries out the change.
    host_.launch();
    host_.engine().runFrame();  // the start scene is there for the first command
}

void ScenarioHost::writeSetting(const std::string& key, int value) {
    host_.settings().write(key, value);
}

std::optional<int> ScenarioHost::readSetting(const std::string& key) {
    // Asking for the key first lets a script tell a setting that was never stored from one that
    // holds a value such as 0.
    if (!host_.settings().hasKey(key)) return std::nullopt;
    return host_.settings().read(key);
}

void ScenarioHost::setNetwork(const std::string& reachability) {
    if (auto r = engine::reachabilityFromName(reachability))
        host_.device().setReachabilityOverride(*r);
}

void ScenarioHost::setAdFill(bool fill) {
    host_.simulatedAds().setFill(fill);
}
void ScenarioHost::setAdLatency(float seconds) {
    host_.simulatedAds().setLatency(seconds);
}

std::string ScenarioHost::advertShowing() {
    auto ad = host_.simulatedAds().onScreen();
    if (!ad) return "none";
    // Kinds other than Interstitial are reported as rewarded, so a Video advert is too.
    return ad->kind == engine::AdKind::Interstitial ? "interstitial" : "rewarded";
}

bool ScenarioHost::watchAdvert() {
    return host_.simulatedAds().watchAdvertToEnd();
}
bool ScenarioHost::closeAdvert() {
    return host_.simulatedAds().closeAdvert();
}

int ScenarioHost::adRequests(const std::string& kind) {
    auto k = engine::adKindFromName(kind);
    return k ? host_.simulatedAds().requestCount(*k) : 0;
}

std::optional<std::map<std::string, std::string>> ScenarioHost::lastAdExtras(
    const std::string& kind) {
    auto k = engine::adKindFromName(kind);
    if (!k) return std::nullopt;
    // Stays empty when no request of this kind was made, which differs from a request whose extras
    // are an empty map.
    std::optional<std::map<std::string, std::string>> last;
    // Goes through the whole list and overwrites, so the last matching entry remains.
    for (const auto& r : host_.simulatedAds().requests())
        if (r.kind == *k) last = r.request.extras;
    return last;
}

bool ScenarioHost::adConsent() {
    return host_.simulatedAds().mediationConsent();
}

void ScenarioHost::pointerDown(engine::Vec2 p) {
    // The pointer and back key commands need the input system's scripted source to exist, as they
    // use it without a test.
    host_.input().scripted()->press(p);
}
void ScenarioHost::pointerMove(engine::Vec2 p) {
    host_.input().scripted()->moveTo(p);
}
void ScenarioHost::pointerUp(engine::Vec2 p) {
    host_.input().scripted()->releaseAt(p);
}
void ScenarioHost::backKey() {
    host_.input().scripted()->back();
}
bool ScenarioHost::quitRequested() {
    return host_.device().quitRequested();
}

engine::ScenarioHost::SourceState ScenarioHost::sourceState(engine::Component& c) {
    SourceState s;
    auto* source = dynamic_cast<engine::AudioSource*>(&c);
    auto* backend = host_.audio().backendAs<engine::NullAudioBackend>();
    // A component that is not an audio source, or an audio backend other than the null one, gives
    // the default state.
    if (!source || !backend) return s;
    engine::AudioSourceRecord r = backend->record(source->id());
    s.clip = r.clip ? r.clip->name : "";
    s.lastStarted = r.lastStarted ? r.lastStarted->name : "";
    s.playing = !r.sounding.empty();
    // Either the backend's record or the component's own loop flag is enough to count as looping.
    s.looping = r.looping || source->loop;
    s.volume = r.volume;
    s.starts = r.playOperations;
    return s;
}

engine::Vec2 ScenarioHost::screenPointOf(engine::SceneObject& o) {
    // The qualifier is needed: inside the class the plain name finds this one-argument method and
    // hides the free function.
    return app::screenPointOf(host_.engine(), o);
}

engine::Vec2 screenPointOf(engine::Engine& engine, engine::SceneObject& o) {
    const engine::Camera* camera = engine::Camera::main(engine);
    engine::Vec3 world = o.transform().position();
    if (auto* rect = o.find<engine::RectTransform>()) {
        auto c = rect->worldCorners();
        // The mean of two opposite corners is the rectangle's centre, wherever its pivot lies:
        // corners at 100, 200 and 300, 260 give 200, 230.
        world = (c[0] + c[2]) / 2;
    }
    // Without a main camera the world x and y serve as the screen point.
    if (!camera) return {world.x, world.y};
    engine::Vec3 s = camera->worldToScreenPoint(world);
    return {s.x, s.y};
}

bool ScenarioHost::screenshot(const std::string& file, std::string& error) {
    // A static initialiser runs once per process, so further screenshots skip the library setup.
    static bool imageReady = [] {
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
        return true;
    }();
    (void)imageReady;
    auto painter = engine::SdlPainter::offscreen(host_.engine().log());
    if (!painter) {
        error = "no offscreen surface";
        return false;
    }
    host_.render().drawFrame(*painter);
    return painter->savePng(file, error);
}

int runScenarioFile(GameHost& host, const std::filesystem::path& file) {
    std::error_code ec;
    // On Linux a folder can be opened as an input stream and only fails when read, so it is ruled
    // out before the stream is tried.
    if (std::filesystem::is_directory(file, ec)) {
        std::cerr << file.string() << ": is a folder, not a scenario file\n";
        return engine::ScenarioRunner::Malformed;
    }
    std::ifstream in(file);
    if (!in) {
        std::cerr << file.string() << ": cannot be read\n";
        return engine::ScenarioRunner::Malformed;
    }
    std::stringstream source;
    source << in.rdbuf();
    ScenarioHost scenarioHost(host);
    AdvertCard card(host.simulatedAds(), host.content().assets());
    // Added before the script runs, so its frames and screenshots can include adverts from the
    // first command on.
    host.render().addOverlay([&card](engine::Painter& p) { card.draw(p); });
    engine::ScenarioRunner runner(scenarioHost, std::cout, game::scenarioGame());
    auto result = runner.runSource(source.str());
    // A script that passed still counts as failed if no scene is being played at the end. Failed
    // and Malformed results are returned unchanged.
    if (result == engine::ScenarioRunner::Passed && !host.startSceneLoaded()) {
        std::cout << file.string() << ": the start scene '" << host.options().scene
                  << "' did not load\n";
        return engine::ScenarioRunner::Failed;
    }
    if (result == engine::ScenarioRunner::Passed) std::cout << file.string() << ": passed\n";
    return result;
}

}  // namespace app
