#include "app/game_host.h"

#include <unistd.h>

#include <chrono>
#include <random>

#include "engine/animation/animation_types.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl/sdl_mixer_backend.h"
#include "engine/audio/sdl/wav_clips.h"
#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/input/input_system.h"
#include "engine/physics/box2d/box2d_world.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_3d.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/ad_network.h"
#ifdef __EMSCRIPTEN__
#include "engine/audio/sdl/gesture_opened_backend.h"
#include "engine/platform/browser/browser_device.h"
#else
#include "engine/platform/desktop/desktop_device.h"
#endif
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/render_types.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_system.h"
#include "game/register_game.h"
#include "game/stored_keys.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// The device's single-touch switch reaches the input module before input is read.
class DeviceInputLink : public engine::Module {
public:
    using Module::Module;
    void readInput() override {
        auto* device = engine().findModule<engine::Device>();
        auto* input = engine().findModule<engine::InputSystem>();
        if (device && input && input->multiTouch() != device->multiTouch())
            input->setMultiTouch(device->multiTouch());
    }
};

// Headless runs (scenarios, tests) never start a browser: they write the link to the log.
class LoggingLinkOpener : public engine::LinkOpener {
public:
    explicit LoggingLinkOpener(engine::Log& log) : log_(log) {}
    std::string open(const std::string& link) override {
        log_.info("link opened: " + link);
        return {};
    }

private:
    engine::Log& log_;
};

void registerEverything() {
    engine::registerType<engine::Camera>();
    engine::registerUiTypes();
    engine::registerPhysicsTypes();
    engine::registerAnimationTypes();
    engine::registerRenderTypes();
    engine::registerAudioTypes();
    game::registerGameTypes();
}

}  // namespace

std::uint64_t startingSeed(const HostOptions& options) {
    if (options.seed) return *options.seed;
    if (options.headless) return 1;
    // Each session of the window game draws its own mini-games.
    std::random_device device;
    const auto clock = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return ((static_cast<std::uint64_t>(device()) << 32) ^ device()) ^ clock;
}

bool echoesEverything(const HostOptions& options) {
    if (options.quiet) return false;
    return options.headless || options.verbose;
}

fs::path defaultAssetFolder(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    // A build keeps them beside the executable's folder; an install keeps them where the install
    // rules put them relative to its bin folder, so a relocated or staged install finds them too.
    const fs::path built = exe.parent_path().parent_path() / "assets";
    if (fs::is_directory(built, ec)) return built;
    return (exe.parent_path() / TRUCKYARD_INSTALLED_ASSETS).lexically_normal();
}

GameHost::GameHost(HostOptions options) : options_(std::move(options)) {
    engine::Log& log = engine_.log();
    // Quiet hides the chatter, never a fault. A window run is quiet unless asked to be verbose;
    // a headless run echoes every line unless asked to be quiet. Every line is kept either way.
    log.setEchoLevel(echoesEverything(options_) ? engine::LogLevel::Info
                                                : engine::LogLevel::Warning);
    game::resetStatics();
    registerEverything();
    seed_ = startingSeed(options_);
    engine_.random().seed(seed_);
    if (!options_.seed && !options_.headless)
        log.info("random seed " + std::to_string(seed_) + " (--seed repeats this session's draws)");
    // The audio device opens beside everything else that starts (it mostly waits), from here on.
    std::unique_ptr<engine::AudioBackend> backend;
    if (options_.headless)
        backend = std::make_unique<engine::NullAudioBackend>(engine_.clock());
    else
#ifdef __EMSCRIPTEN__
        backend = engine::openAudioBackendOnGesture(engine_);
#else
        backend = engine::openAudioBackendInBackground(engine_);
#endif
    // Content comes first: its build settings configure the device and the advertising network.
    content_ = &engine_.addModule<engine::Content>(options_.assets);
    content_->assets().setClipLoader([](const fs::path& file, const std::string& name) {
        return engine::openWavFile(file.string(), name);
    });

    engine::DeviceConfig deviceConfig{game::build::read(*content_, game::build::packageIdentifier),
                                      game::build::read(*content_, game::build::storeLink)};
    std::unique_ptr<engine::LinkOpener> opener;
    if (options_.headless)
        opener = std::make_unique<LoggingLinkOpener>(log);
    else
#ifdef __EMSCRIPTEN__
        opener = std::make_unique<engine::BrowserLinkOpener>();
    using NetworkProbe = engine::BrowserNetworkProbe;
#else
        opener = std::make_unique<engine::XdgLinkOpener>();
    using NetworkProbe = engine::InterfaceNetworkProbe;
#endif
    device_ = &engine_.addModule<engine::Device>(deviceConfig, std::move(opener),
                                                 std::make_unique<NetworkProbe>());
    if (options_.offline) device_->setReachabilityOverride(engine::Reachability::None);

    // A data folder named on the command line is made when missing, as the default one is: its
    // settings must outlive the run.
    std::unique_ptr<engine::SettingsStore> store = engine::openSettingsStore(
        options_.data ? *options_.data : engine::defaultDataFolder(TRUCKYARD_APP_NAME), log,
        engine::MissingFolder::Create);
    settings_ = &engine_.addModule<engine::Settings>(std::move(store));

    engine::SimulatedAdConfig adConfig;
    adConfig.units = game::build::read(*content_, game::build::adTestUnits);
    auto simulated = std::make_unique<engine::SimulatedAdNetwork>(
        adConfig, [device = device_] { return device->reachability(); });
    simulated_ = simulated.get();
    ads_ = &engine_.addModule<engine::AdNetwork>(std::move(simulated));

    engine_.addModule<DeviceInputLink>();
    input_ = &engine_.addModule<engine::InputSystem>();
    // A phone's back key closes a full-screen advert; the game behind it never sees that press.
    input_->setScreenCover([ads = simulated_] { return ads->onScreen().has_value(); },
                           [ads = simulated_, &log] {
                               if (ads->closeAdvert()) log.info("back key closed the advert");
                           });
    ui_ = &engine_.addModule<engine::UiSystem>();
    engine_.addModule<engine::Physics3D>(engine::makeBulletWorld(engine::Physics3D::kGravity));
    engine_.addModule<engine::Physics2D>(engine::makeBox2DWorld(engine::Physics2D::kGravity));
    engine_.addModule<engine::TweenSystem>();
    audio_ = &engine_.addModule<engine::Audio>(std::move(backend));

    content_->registerScenes();
    render_ = &engine_.addModule<engine::RenderSystem>();
}

GameHost::~GameHost() = default;

void GameHost::launch() {
    engine_.loadScene(options_.scene);
}

bool GameHost::startSceneLoaded() const {
    return !engine_.sceneChangePending() && !engine_.activeSceneName().empty();
}

}  // namespace app
