/*
 * Builds and drives one game host per test. start() must run first, since the other helpers reach
 * the engine through the host it creates. Input and waiting both advance by running whole frames,
 * so a test's timing is a count of frames, not wall time. Lookups that find nothing throw, which
 * ends the test at once instead of passing a null on.
 */
#include "tests/game/game_fixture.h"

#include <stdlib.h>

#include <cmath>

#include "app/scenario_host.h"
#include "engine/audio/audio.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device.h"
#include "game/register_game.h"
#include "game/shell/parental_gate.h"
#include "game/shell/sound_manager.h"

namespace game::testing {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "truckyard-test-XXXXXX").string();
    // mkdtemp fills in the X's inside the string itself, so the pattern is the real path
    // afterwards; on failure path_ stays empty.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void GameFixture::start(const std::string& scene, bool online) {
    app::HostOptions o;
    o.assets = TRUCKYARD_ASSET_DIR;
    o.data = data.path();
    o.headless = true;
    o.quiet = std::getenv("TRUCKYARD_LOG") == nullptr;
    o.scene = scene;
    // Destroys the old host before the new one is constructed; assignment alone would have both
    // alive on the same data folder for a while.
    host.reset();
    host = std::make_unique<app::GameHost>(o);
    host->device().setReachabilityOverride(online ? engine::Reachability::Local
                                                  : engine::Reachability::None);
    host->launch();
    e().runFrame();
}

void GameFixture::restart(const std::string& scene, bool online) {
    start(scene, online);
}

void GameFixture::wipeData() {
    host.reset();
    std::error_code ec;
    // Removes the entries but keeps the folder, which the next start() uses again. Until then
    // there is no host, so e() must not be called.
    for (const auto& entry : std::filesystem::directory_iterator(data.path(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

engine::SceneObject& GameFixture::find(const std::string& path) {
    engine::SceneObject* o = e().find(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

void GameFixture::tap(engine::SceneObject& o) {
    engine::Vec2 p = app::screenPointOf(e(), o);
    host->input().scripted()->press(p);
    // Press and release get a frame each, so the game sees them as separate states.
    e().runFrame();
    host->input().scripted()->releaseAt(p);
    e().runFrame();
}

bool GameFixture::waitForScene(const std::string& name, float limit) {
    for (int i = 0; i < static_cast<int>(limit * 60) && e().activeSceneName() != name; ++i)
        e().runFrame();
    return e().activeSceneName() == name;
}

void GameFixture::passLoadingScreen() {
    if (!waitForScene("1LoadingScene")) throw std::runtime_error("no loading screen");
    seconds(3.4f);
    tap(find("/Canvas/NextButton"));
    frames(1);
}

engine::AudioSourceRecord GameFixture::channel(const std::string& field) {
    SoundManager* sound = SoundManager::registered();
    if (!sound) throw std::runtime_error("no sound manager registered");
    const engine::FieldInfo& f = sound->typeInfo().requireField(field);
    // The cast is unchecked: the named field has to be an audio source reference.
    auto& source = *static_cast<engine::Ref<engine::AudioSource>*>(f.in(*sound));
    return host->audio().backendAs<engine::NullAudioBackend>()->record(source->id());
}

engine::AudioClip GameFixture::clip(const std::string& field) {
    SoundManager* sound = SoundManager::registered();
    if (!sound) throw std::runtime_error("no sound manager registered");
    return *static_cast<engine::AudioClip*>(sound->typeInfo().requireField(field).in(*sound));
}

void GameFixture::confirmPrivacy() {
    tap(find("/Canvas/PrivacyPanel/Panel/OkButton"));
}

void GameFixture::answerGate() {
    auto& gate = find("/ParentalGate").get<ParentalGate>();
    // A failed assertion returns from this function only; the calling test carries on.
    ASSERT_TRUE(gate.isOpen()) << "the grown-ups' gate is not open";
    const auto digits = gate.asked();  // the gate forgets them as it closes
    for (int digit : digits)
        tap(find("/ParentalGate/Gate/Panel/Keys/Key" + std::to_string(digit)));
}

float GameFixture::turnOver(int n, const engine::SceneObject& wheel) {
    float turned = 0;
    float last = wheel.transform().localEulerAngles().z;
    for (int i = 0; i < n; ++i) {
        frames(1);
        const float now = wheel.transform().localEulerAngles().z;
        // Takes the shorter way round: from 350 to 10 the difference is -340, which becomes +20.
        // This holds only while the wheel turns less than 180 degrees a frame.
        turned += std::remainder(now - last, 360.0f);
        last = now;
    }
    return turned;
}

int GameFixture::logCount(const std::string& text, std::uint64_t since) {
    int n = 0;
    for (const auto& line : e().log().lines())
        if (line.sequence >= since && line.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace game::testing
