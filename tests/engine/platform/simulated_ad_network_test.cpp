/*
 * Drives the simulated advert network through a real engine, frame by frame, and checks which
 * events reach the listeners, in what order and in which frame. Calls such as load, show and
 * closeAdvert are made from the test thread. Their results are raised by a worker and wait in the
 * engine's main-thread queue until a later frame drains it, so the tests must run frames before
 * they look at events. What is on screen is read from the simulator directly and changes without
 * waiting for the queue. Each test builds its own game, so no clock, recorded event or
 * reachability setting carries over from another.
 */
#include "engine/platform/simulated_ads/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"

namespace engine {
namespace {

// Passed with every handler when it is registered. It holds no data and exists to give the
// handlers an owner to be tied to.
struct Owner : Trackable {};

// listen registers one handler for each entry here, so an event left out of this list would pass
// unnoticed in the tests that compare whole event sequences.
const std::vector<AdEvent> kAllEvents = {
    AdEvent::Loaded,   AdEvent::FailedToLoad, AdEvent::Opened,         AdEvent::FailedToShow,
    AdEvent::Rewarded, AdEvent::Closed,       AdEvent::LeftApplication};

// A game with the simulated network; every event of a listened advert is written down with the
// frame it arrived in and the thread it ran on.
struct SimulatedGame {
    // Owns the device and network modules, so the raw pointers below are valid as long as this
    // member is. Being declared first, it is also destroyed last.
    Engine e;
    Device* device = nullptr;
    SimulatedAdNetwork* sim = nullptr;
    AdNetwork* network = nullptr;
    Owner owner;
    // These three vectors are parallel: entry i of each describes the same event. The handler must
    // push to all of them, or frames.back() and threads.back() would no longer belong to the last
    // line of text.
    std::vector<std::string> events;
    std::vector<std::uint64_t> frames;
    std::vector<std::thread::id> threads;

    explicit SimulatedGame(SimulatedAdConfig config = {}) {
        e.log().setEcho(false);
        device = &e.addModule<Device>(DeviceConfig{}, nullptr, nullptr);
        // Forces a reachable network, so a load succeeds unless a test changes this. The simulator
        // asks the device through the callback below, which lets a test go offline later just by
        // changing the override.
        device->setReachabilityOverride(Reachability::Local);
        // The device has to exist before this point, because the lambda copies the pointer's value
        // when it is created. Built earlier, it would hold null.
        auto owned = std::make_unique<SimulatedAdNetwork>(
            std::move(config), [d = device] { return d->reachability(); });
        // Taken before the move below, which leaves owned empty. sim and network then refer to the
        // same object: sim for the simulator's own controls, network for the interface a game
        // uses.
        sim = owned.get();
        network = &e.addModule<AdNetwork>(std::move(owned));
    }
    // The handlers capture this, so the game must stay at one address once something listens.
    // Calling it twice for the same advert adds a second set of handlers and records each event
    // twice.
    void listen(AdHandle& ad, const std::string& label) {
        for (AdEvent ev : kAllEvents)
            ad.on(ev, owner, label, [this, label, ev](const AdEventArgs& a) {
                std::string line = label + " " + adEventName(ev);
                // Only events with a message get the suffix, giving "rewarded failed to show: ..."
                // but plain "rewarded opened". The tests compare these strings exactly.
                if (!a.message.empty()) line += ": " + a.message;
                if (ev == AdEvent::Rewarded)
                    line += " " + a.reward.type + " " + std::to_string(int(a.reward.amount));
                // The cast drops the decimals, so a reward of 1 of type "reward" ends the line as
                // "reward 1" and not "reward 1.000000".
                events.push_back(line);
                frames.push_back(e.clock().frameCount());
                threads.push_back(std::this_thread::get_id());
            });
    }
    // Frames until an event arrives (or `seconds` have passed); the events that came.
    std::vector<std::string> runUntilEvent(float seconds = 3) {
        // A count and not an iterator, since a push_back during the frames may reallocate the
        // vector.
        const auto before = events.size();
        // The default of 3 s allows at most 180 frames. The check comes between frames, so several
        // events delivered in one frame are returned together, and a timeout returns an empty
        // vector.
        for (int i = 0; i < int(seconds * 60) && events.size() == before; ++i)
            e.runFrame();
        return {events.begin() + static_cast<std::ptrdiff_t>(before), events.end()};
    }
};

TEST(PlatformSimulatedAds, InitialisationCompletesAfterItsDelayOnTheMainThread) {
    SimulatedGame g;
    std::uint64_t doneAt = 0;
    std::thread::id ranOn;
    g.network->initialize([&] {
        doneAt = g.e.clock().frameCount();
        ranOn = std::this_thread::get_id();
    });
    // At 60 frames a second this is frames 1 to 30.
    g.e.runFor(0.5f);  // 30 frames: due now, raised by the worker in this frame's input stage
    EXPECT_EQ(doneAt, 0u);
    EXPECT_EQ(g.e.mainThread().pending(), 1u) << "raised, waiting in the queue";
    EXPECT_TRUE(g.sim->initialized());
    g.e.runFrame();
    EXPECT_EQ(doneAt, 31u) << "runs when the next frame drains the queue";
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_NE(g.sim->workerThread(), std::this_thread::get_id());
}

TEST(PlatformSimulatedAds, InitialiseAgainIsAnsweredEveryTime) {
    SimulatedGame g;
    int calls = 0;
    g.network->initialize([&] { ++calls; });
    g.e.runFor(0.25f);
    // Joins the initialisation under way without restarting its delay. The two runs make about 33
    // frames, enough for a finish in frame 31, whereas a delay restarted at frame 15 would end
    // near frame 45.
    g.network->initialize([&] { ++calls; });  // while still initialising: done together
    g.e.runFor(0.3f);
    EXPECT_EQ(calls, 2);
    g.network->initialize([&] { ++calls; });  // already initialised: answered at once
    // Even an immediate answer goes through the queue: one frame for the worker to raise it and
    // the next to run it.
    g.e.runFor(2.0f / 60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(g.sim->initializeCalls(), 3);
}

TEST(PlatformSimulatedAds, LoadsFillAfterTheLatencyAndEveryRequestIsRecorded) {
    SimulatedGame g;
    auto ad = g.network->createInterstitial("test-interstitial-1");
    g.listen(*ad, "interstitial");
    AdRequest request;
    request.addKeyword("game").addExtra("npa", "1");
    ad->load(request);
    g.e.runFor(0.5f);
    // The loaded state changes with the delivered event, in frame 31, not when the latency runs
    // out in frame 30.
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(g.runUntilEvent(), std::vector<std::string>{"interstitial loaded"});
    EXPECT_EQ(g.frames.back(), 31u) << "0.5 s after frame 0, delivered the frame after";
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_NE(g.threads.back(), g.sim->workerThread());

    const auto requests = g.sim->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, AdKind::Interstitial);
    EXPECT_EQ(requests[0].unitId, "test-interstitial-1");
    EXPECT_EQ(requests[0].request, request);
    EXPECT_EQ(g.sim->requestCount(AdKind::Interstitial), 1);
    EXPECT_EQ(g.sim->requestCount(AdKind::Rewarded), 0);
}

// Every kind of advert fails to load, with a message, for each reason a network has.
TEST(PlatformSimulatedAds, LoadsFailWithAMessageOfflineWithoutFillOrForUnknownUnits) {
    struct Cause {
        const char* what;
        std::function<void(SimulatedGame&)> apply;
        std::string message;
    };
    const std::vector<Cause> causes = {
        {"offline", [](SimulatedGame& g) { g.device->setReachabilityOverride(Reachability::None); },
         "simulated network: no network connection"},
        {"no fill", [](SimulatedGame& g) { g.sim->setFill(false); }, "simulated network: no fill"},
        {"unknown unit", [](SimulatedGame&) {}, "simulated network: unknown ad unit 'elsewhere'"},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.what);
        SimulatedAdConfig config;
        // With a list given, a unit id outside it fails to load. The other tests leave the list at
        // its default and can use ids they never registered.
        config.units = {"test-unit"};
        SimulatedGame g(config);
        c.apply(g);
        // The third cause is made by the id alone, which is why its apply does nothing.
        const std::string unit = std::string(c.what) == "unknown unit" ? "elsewhere" : "test-unit";
        auto banner = g.network->createBanner(unit, AdSize::AdaptiveFullWidth, AdPosition::Top);
        auto interstitial = g.network->createInterstitial(unit);
        auto rewarded = g.network->createRewardedAd(unit);
        auto video = g.network->rewardBasedVideo();
        g.listen(*banner, "banner");
        g.listen(*interstitial, "interstitial");
        g.listen(*rewarded, "rewarded");
        g.listen(*video, "video");
        banner->load({});
        interstitial->load({});
        rewarded->load({});
        // The video gets its unit id with the load, while the other three got theirs when they
        // were created.
        video->load({}, unit);
        g.e.runFor(1);
        // All four loads have the same latency, so the failures arrive in the order the loads were
        // asked for.
        EXPECT_EQ(g.events, (std::vector<std::string>{
                                "banner failed to load: " + c.message,
                                "interstitial failed to load: " + c.message,
                                "rewarded failed to load: " + c.message,
                                "video failed to load: " + c.message,
                            }));
        EXPECT_FALSE(interstitial->isLoaded() || rewarded->isLoaded() || video->isLoaded());
        EXPECT_FALSE(g.sim->bannerOnScreen());
    }
}

TEST(PlatformSimulatedAds, ReachabilityCountsWhenTheLoadCompletes) {
    SimulatedGame g;
    auto ad = g.network->createRewardedAd("test-rewarded");
    g.listen(*ad, "rewarded");
    ad->load({});
    g.e.runFor(0.25f);
    // About frame 15 of a 30-frame latency. The load began with a connection and still fails, so
    // reachability is read at completion, not at the request.
    g.device->setReachabilityOverride(Reachability::None);
    EXPECT_EQ(g.runUntilEvent(),
              std::vector<std::string>{"rewarded failed to load: simulated network: no network "
                                       "connection"});
    g.device->setReachabilityOverride(Reachability::Carrier);
    g.sim->setLatency(0.1);
    ad->load({});
    // The limit is 12 frames. A latency of 0.1 s is 6 frames plus one for delivery, so the event
    // fits, while the default 0.5 s would time out and return nothing.
    EXPECT_EQ(g.runUntilEvent(0.2f), std::vector<std::string>{"rewarded loaded"});
}

TEST(PlatformSimulatedAds, AnInterstitialStaysOnScreenUntilItsCloseButton) {
    SimulatedGame g;
    auto ad = g.network->createInterstitial("test-interstitial");
    g.listen(*ad, "interstitial");
    ad->show();
    EXPECT_EQ(g.runUntilEvent(),
              std::vector<std::string>{"interstitial failed to show: simulated network: the advert "
                                       "is not loaded"});
    ad->load({});
    // Runs until the loaded event. Showing before that would fail again, as it did above.
    g.runUntilEvent();
    ad->show();
    // The advert is on screen as soon as show returns, frames before the opened event is
    // delivered.
    auto shown = g.sim->onScreen();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, AdKind::Interstitial);
    EXPECT_EQ(shown->unitId, "test-interstitial");
    EXPECT_EQ(g.runUntilEvent(), std::vector<std::string>{"interstitial opened"});
    g.e.runFor(30);
    EXPECT_TRUE(g.sim->onScreen()) << "no timer closes an interstitial";
    EXPECT_TRUE(g.sim->closeAdvert());
    EXPECT_FALSE(g.sim->onScreen());
    EXPECT_EQ(g.runUntilEvent(), std::vector<std::string>{"interstitial closed"});
    EXPECT_FALSE(g.sim->closeAdvert()) << "nothing left to close";
    EXPECT_FALSE(g.sim->watchAdvertToEnd());
}

TEST(PlatformSimulatedAds, ARewardedAdvertCountsDownGrantsTheRewardThenCloses) {
    SimulatedAdConfig config;
    config.rewardedLength = 2;
    SimulatedGame g(config);
    auto ad = g.network->createRewardedAd("test-rewarded");
    g.listen(*ad, "rewarded");
    ad->load({});
    g.runUntilEvent();
    ad->show();
    EXPECT_EQ(g.runUntilEvent(), std::vector<std::string>{"rewarded opened"});
    g.e.runFor(1);
    auto shown = g.sim->onScreen();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, AdKind::Rewarded);
    // Shown, two frames until the opened event arrived, then one second.
    EXPECT_NEAR(shown->timeLeft, 2.0 - 2.0 / 60 - 1.0, 1e-4);
    EXPECT_FALSE(shown->rewardGranted);
    EXPECT_EQ(g.runUntilEvent(), std::vector<std::string>{"rewarded reward earned reward 1"});
    // Reaching zero grants the reward but leaves the advert up. Closing it is a separate step.
    ASSERT_TRUE(g.sim->onScreen());
    EXPECT_TRUE(g.sim->onScreen()->rewardGranted);
    EXPECT_EQ(g.sim->onScreen()->timeLeft, 0);
    g.sim->closeAdvert();
    EXPECT_EQ(g.runUntilEvent(), std::vector<std::string>{"rewarded closed"});
}

TEST(PlatformSimulatedAds, ClosingARewardedAdvertEarlyGrantsNothing) {
    SimulatedGame g;
    auto ad = g.network->createRewardedAd("test-rewarded");
    g.listen(*ad, "rewarded");
    ad->load({});
    g.runUntilEvent();
    ad->show();
    g.e.runFor(1);
    g.sim->closeAdvert();
    // Long enough for a countdown that was still running after the close to show up as a late
    // reward.
    g.e.runFor(10);
    EXPECT_EQ(g.events,
              (std::vector<std::string>{"rewarded loaded", "rewarded opened", "rewarded closed"}));
}

TEST(PlatformSimulatedAds, WatchingToTheEndReportsTheRewardBeforeTheClose) {
    SimulatedGame g;
    auto video = g.network->rewardBasedVideo();
    // The older video path registers its handlers twice.
    g.listen(*video, "video");
    g.listen(*video, "video");
    video->load({}, "test-video");
    g.e.runFor(1);
    video->show();
    // Two frames let the opened event through: one raises it, the next delivers it.
    g.e.runFrame();
    g.e.runFrame();
    ASSERT_TRUE(g.sim->watchAdvertToEnd());
    EXPECT_FALSE(g.sim->onScreen());
    g.e.runFor(10);
    EXPECT_EQ(g.events, (std::vector<std::string>{"video loaded", "video loaded", "video opened",
                                                  "video opened", "video reward earned reward 1",
                                                  "video reward earned reward 1", "video closed",
                                                  "video closed"}));
}

// The older video path asks for the next video right after show(). That load belongs to the
// next showing: the one on screen keeps its countdown, and however it ends, the next show opens.
TEST(PlatformSimulatedAds, ALoadAskedWhileOnScreenFillsTheNextShowing) {
    struct Case {
        const char* what;
        std::function<void(SimulatedGame&)> end;
        std::vector<std::string> events;  // from the show on
    };
    const std::vector<Case> cases = {
        {"closed early",
         [](SimulatedGame& g) {
             // Closes after about 61 frames. The new load was due after 30, so its event comes
             // before the close, and with nearly a second left no reward is granted.
             g.e.runFor(1);
             g.sim->closeAdvert();
         },
         {"video opened", "video loaded", "video closed"}},
        {"counted down, then closed",
         [](SimulatedGame& g) {
             // One frame plus 2.5 s passes the 2 s length, so the reward has been granted by the
             // time of the close.
             g.e.runFor(2.5f);
             g.sim->closeAdvert();
         },
         {"video opened", "video loaded", "video reward earned reward 1", "video closed"}},
        {"watched to the end at once",
         [](SimulatedGame& g) { g.sim->watchAdvertToEnd(); },
         {"video opened", "video reward earned reward 1", "video closed", "video loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedAdConfig config;
        config.rewardedLength = 2;
        config.latency = 0.5;
        SimulatedGame g(config);
        auto video = g.network->rewardBasedVideo();
        g.listen(*video, "video");
        video->load({}, "test-video");
        g.e.runFor(1);
        ASSERT_TRUE(video->isLoaded());
        // Drops the first load's event, so the expected lists start at the show.
        g.events.clear();

        video->show();
        video->load({}, "test-video");
        // Raises the opened event but does not deliver it yet. In the last case the advert ends
        // here, and the queue still delivers opened before reward and closed.
        g.e.runFrame();
        c.end(g);
        // Delivers the closing events and, in the last case, also gives the 0.5 s load time to
        // complete.
        g.e.runFor(1);
        EXPECT_EQ(g.events, c.events);
        EXPECT_FALSE(g.sim->onScreen());
        EXPECT_TRUE(video->isLoaded()) << "the load asked during the showing filled";

        g.events.clear();
        video->show();
        g.e.runFor(0.1f);
        EXPECT_EQ(g.events, std::vector<std::string>{"video opened"});
        ASSERT_TRUE(g.sim->onScreen());
        EXPECT_EQ(g.sim->onScreen()->kind, AdKind::Video);
    }
}

// A failed show changes nothing of the advert's load: the one it could not show is still there
// for a later show.
TEST(PlatformSimulatedAds, AFailedShowLeavesTheLoadedAdvertForTheNextShow) {
    SimulatedGame g;
    auto interstitial = g.network->createInterstitial("test-interstitial");
    auto rewarded = g.network->createRewardedAd("test-rewarded");
    g.listen(*rewarded, "rewarded");
    interstitial->load({});
    rewarded->load({});
    g.e.runFor(1);
    interstitial->show();
    rewarded->show();
    g.e.runFor(0.1f);
    ASSERT_EQ(g.events.back(),
              "rewarded failed to show: simulated network: another advert is on screen");
    g.sim->closeAdvert();
    g.e.runFor(0.1f);
    g.events.clear();
    // No second load comes before this. The opened event therefore proves that the failed show did
    // not use up the loaded advert.
    rewarded->show();
    g.e.runFor(0.1f);
    EXPECT_EQ(g.events, std::vector<std::string>{"rewarded opened"});
}

TEST(PlatformSimulatedAds, OnlyOneAdvertIsOnScreenAtATime) {
    SimulatedGame g;
    auto first = g.network->createInterstitial("test-interstitial");
    auto second = g.network->createRewardedAd("test-rewarded");
    g.listen(*second, "rewarded");
    first->load({});
    second->load({});
    g.e.runFor(1);
    first->show();
    second->show();
    g.e.runFor(0.1f);
    // Only the last event is checked, because the rewarded advert's own loaded event was recorded
    // before it.
    EXPECT_EQ(g.events.back(),
              "rewarded failed to show: simulated network: another advert is "
              "on screen");
    EXPECT_EQ(g.sim->onScreen()->kind, AdKind::Interstitial);
}

TEST(PlatformSimulatedAds, ALoadedBannerShowsUntilHiddenOrDestroyed) {
    SimulatedGame g;
    auto banner =
        g.network->createBanner("test-banner", AdSize::AdaptiveFullWidth, AdPosition::Top);
    banner->load({});
    EXPECT_FALSE(g.sim->bannerOnScreen());
    // The banner appears when its load completes, with no call to show. After hide, show brings it
    // back without another load.
    g.e.runFor(1);
    ASSERT_TRUE(g.sim->bannerOnScreen());
    EXPECT_EQ(g.sim->bannerOnScreen()->unitId, "test-banner");
    EXPECT_EQ(g.sim->bannerOnScreen()->position, AdPosition::Top);
    banner->hide();
    EXPECT_FALSE(g.sim->bannerOnScreen());
    banner->show();
    EXPECT_TRUE(g.sim->bannerOnScreen());
    banner->destroy();
    EXPECT_FALSE(g.sim->bannerOnScreen());
}

TEST(PlatformSimulatedAds, TheSameGameGivesTheSameEventsInTheSameFrames) {
    auto play = [] {
        SimulatedGame g;
        // 0.37 s is 22.2 frames, so the load falls due between two frames. Rounding that varied
        // from run to run would change the recorded frame numbers.
        g.sim->setLatency(0.37);
        // Declared outside the callback so the advert outlives it. It is null until initialisation
        // completes, so the 1.5 s below must cover both the initialisation and the load before
        // show is called.
        std::shared_ptr<InterstitialAd> ad;
        g.network->initialize([&] {
            ad = g.network->createInterstitial("test-interstitial");
            g.listen(*ad, "interstitial");
            ad->load({});
        });
        g.e.runFor(1.5f);
        ad->show();
        g.e.runFor(0.5f);
        g.sim->closeAdvert();
        g.e.runFor(0.5f);
        // Texts and frame numbers are compared, but not thread ids.
        return std::make_pair(g.events, g.frames);
    };
    const auto first = play();
    EXPECT_EQ(first.first, (std::vector<std::string>{"interstitial loaded", "interstitial opened",
                                                     "interstitial closed"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(play(), first);
}

TEST(PlatformSimulatedAds, ConsentAndPauseOnBackgroundAreKept) {
    SimulatedGame g;
    EXPECT_FALSE(g.sim->mediationConsent());
    // Set through the interface and read back from the simulator with no frame in between, so
    // these settings do not pass through the queue.
    g.network->setMediationConsent(true);
    g.network->setPauseOnBackground(true);
    EXPECT_TRUE(g.sim->mediationConsent());
    EXPECT_TRUE(g.sim->pauseOnBackground());
    g.network->setMediationConsent(false);
    EXPECT_FALSE(g.sim->mediationConsent());
}

}  // namespace
}  // namespace engine
