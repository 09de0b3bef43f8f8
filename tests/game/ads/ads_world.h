// The ad service on the simulated network in an engine of its own, for the service's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "game/ads/mob_ads_network.h"
#include "game/register_game.h"

namespace game::adstest {

using engine::AdKind;
using engine::Reachability;

// Becomes the network's whole stock in AdsWorld, so each id in kInterstitials has to appear here
// as well; one left out would fail to load, and ready() could then give up waiting.
inline const std::vector<std::string> kTestUnits = {
    "sim-test-banner",         "sim-test-interstitial-1", "sim-test-interstitial-2",
    "sim-test-interstitial-3", "sim-test-rewarded",       "sim-test-video"};
// The order matters to tests that follow the rotation: with three ids, the fourth interstitial
// request (index 3) is for the first id again.
inline const std::vector<std::string> kInterstitials = {
    "sim-test-interstitial-1", "sim-test-interstitial-2", "sim-test-interstitial-3"};

// Writes into a vector owned by whoever made it, so that vector has to outlive the opener.
struct RecordingOpener : engine::LinkOpener {
    explicit RecordingOpener(std::vector<std::string>& l) : links(l) {}
    std::string open(const std::string& link) override {
        links.push_back(link);
        return "";
    }
    std::vector<std::string>& links;
};

// The service on the simulated network, in an engine with only what it needs. "0MainScene"
// holds the service's object, built in code (the fields are set before it wakes) or from the
// shipped prefab. The network serves only the test units, so any other unit fails to load.
struct AdsWorld {
    using Configure = std::function<void(MobAdsNetwork&)>;

    // Declared before the engine on purpose: members are destroyed in reverse order, so the
    // device's opener, which refers to this vector, goes first.
    std::vector<std::string> links;
    engine::Engine e;
    // These four pointers are borrowed from modules the engine owns. The content pointer stays
    // null unless the world was built from the prefab.
    engine::Device* device = nullptr;
    engine::Settings* settings = nullptr;
    engine::SimulatedAdNetwork* sim = nullptr;
    engine::Content* content = nullptr;

    struct Options {
        // Used only for the object built in code; with fromPrefab set it is not called.
        Configure configure;  ///< after the defaults below
        bool fromPrefab = false;
        Reachability reach = Reachability::Local;
        double latency = 0.1;
        std::string packageIdentifier = "com.truckyard.game";  ///< what the device reports
    };

    AdsWorld() : AdsWorld(Options{}) {}
    explicit AdsWorld(Configure configure) : AdsWorld(Options{std::move(configure)}) {}
    // Only registers the scene; no service object exists until launch() loads it. The device has
    // to come before the network, whose reachability callback holds the device pointer.
    explicit AdsWorld(Options o) {
        MobAdsNetwork::resetStatics();
        // The variable only has to exist for the log to be echoed; its value is not read.
        e.log().setEcho(std::getenv("TRUCKYARD_LOG") != nullptr);
        device = &e.addModule<engine::Device>(engine::DeviceConfig{o.packageIdentifier},
                                              std::make_unique<RecordingOpener>(links), nullptr);
        device->setReachabilityOverride(o.reach);
        settings = &e.addModule<engine::Settings>(std::make_unique<engine::MemorySettingsStore>());
        engine::SimulatedAdConfig config;
        config.initDelay = 0.1;
        config.latency = o.latency;
        config.rewardedLength = 1;
        config.units = kTestUnits;
        // The callback asks the device on each call, so a reachability override set in the middle
        // of a test reaches the network without rebuilding it.
        auto owned = std::make_unique<engine::SimulatedAdNetwork>(
            config, [d = device] { return d->reachability(); });
        // Taken before the move, which leaves the owning pointer null.
        sim = owned.get();
        e.addModule<engine::AdNetwork>(std::move(owned));
        if (o.fromPrefab) {
            registerGameTypes();
            content = &e.addModule<engine::Content>(TRUCKYARD_ASSET_DIR);
            // The builder captures this and runs later, so an AdsWorld has to stay at the address
            // where it was constructed.
            e.scenes().add("0MainScene", [this](engine::Engine& en) {
                content->loader().instantiate(en, "services/ad_service", nullptr);
            });
        } else {
            // The configure function is copied into the builder because the options are gone by
            // the time the scene loads. It runs last, so it can override the package name and the
            // interstitial ids.
            e.scenes().add("0MainScene", [configure = o.configure](engine::Engine& en) {
                auto& s = en.createObject("MobAdsNetwork").add<MobAdsNetwork>();
                s.PackageName = "com.truckyard.game";
                s.InterstitialIds = kInterstitials;
                if (configure) configure(s);
            });
        }
    }
    // Runs before the members are destroyed, so the statics are reset while the engine still
    // exists.
    ~AdsWorld() { MobAdsNetwork::resetStatics(); }

    MobAdsNetwork& svc() {
        if (!MobAdsNetwork::instance) throw std::runtime_error("no registered ad service");
        return *MobAdsNetwork::instance;
    }
    /// Loads the menu scene and runs its first frame (the service wakes and starts).
    MobAdsNetwork& launch() {
        e.loadScene("0MainScene");
        e.runFrame();
        return svc();
    }
    // Runs at most seconds * 60 frames, so the default 3 gives 180. The condition is tested before
    // each frame and once more at the end: one that already holds costs no frame, and one met by
    // the last frame still counts. It is called again after it succeeds, so it should have no side
    // effects.
    bool runUntil(const std::function<bool()>& done, float seconds = 3) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            e.runFrame();
        return done();
    }
    // An advert kind that is switched off, or an empty interstitial list, counts as loaded. The
    // adverts are read from the statics, not from the service passed in. The banner is not looked
    // at.
    static bool allLoaded(const MobAdsNetwork& s) {
        auto& i = MobAdsNetwork::interstitial;
        auto& r = MobAdsNetwork::rewardedAd;
        return s.initialized &&
               (!s.intersitialUsed || s.InterstitialIds.empty() || (i && i->isLoaded())) &&
               (!s.rewardedAdUsed || (r && r->isLoaded()));
    }
    /// Launched, initialised, and every advert it uses loaded.
    MobAdsNetwork& ready() {
        MobAdsNetwork& s = launch();
        s.InitializeAds();
        // The wait is the default 3 seconds, so a world that is offline, or whose latency is 3 or
        // more, ends in the exception.
        if (!runUntil([&] { return allLoaded(s); }))
            throw std::runtime_error("adverts never loaded");
        return s;
    }
    int lines(const std::string& text, std::uint64_t since = 0,
              std::optional<engine::LogLevel> level = std::nullopt) {
        int n = 0;
        for (const auto& l : e.log().lines())
            if (l.sequence >= since && l.text.find(text) != std::string::npos &&
                (!level || l.level == *level))
                ++n;
        return n;
    }
    // Retries are included and the network's request order is kept, so an index into the result is
    // the n-th load of that kind.
    std::vector<std::string> units(AdKind kind) const {
        std::vector<std::string> out;
        for (const auto& r : sim->requests())
            if (r.kind == kind) out.push_back(r.unitId);
        return out;
    }
    std::uint64_t mark() { return e.log().nextSequence(); }
};

// Counts what a ShowRewardedAd request hears back, and where.
struct Outcome {
    int success = 0;
    int fail = 0;
    // Gets one entry per callback of either sort, in the order they arrived.
    std::vector<std::thread::id> threads;
    // Both callbacks capture this, so the Outcome has to stay alive and in place until the request
    // has been answered.
    std::function<void()> onSuccess() {
        return [this] {
            ++success;
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::function<void()> onFail() {
        return [this] {
            ++fail;
            threads.push_back(std::this_thread::get_id());
        };
    }
};

}  // namespace game::adstest
