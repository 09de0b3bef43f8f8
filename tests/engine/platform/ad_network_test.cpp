/*
 * Checks how AdNetwork turns the events of a backend into handler calls on the main thread. A fake
 * backend records the requests it receives and raises events from a short-lived thread. Such an
 * event waits in the engine's main-thread queue until runFrame() drains it, so the tests raise,
 * run a frame and then look at the result. The fixture sets up an engine with the module and keeps
 * a raw pointer to the fake, which the module owns. Later tests cover the loaded state, requests,
 * a throwing handler, name conversion and handles that outlive the engine.
 */
#include "engine/platform/ad_network.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"

namespace engine {
namespace {

// A network that records what it is asked and raises events only when told, from a thread of
// its own, the way a mobile SDK does.
class FakeBackend : public AdNetworkBackend {
public:
    // Null until attach() hands over the module's sink; both helpers that raise from another
    // thread dereference it, so the backend must have been added to an engine first.
    AdEventSink* sink = nullptr;
    std::vector<std::uint64_t> initRequests;
    std::vector<std::string> calls;
    // Filled in step with the "load" lines of calls, so a test can look at the request as well as
    // the order.
    std::vector<AdRequest> requests;
    bool consent = false;

    void attach(AdEventSink& s, const Clock&) override { sink = &s; }
    void initialize(std::uint64_t request) override { initRequests.push_back(request); }
    void setMediationConsent(bool c) override { consent = c; }
    void setPauseOnBackground(bool) override {}
    void create(AdId ad, AdKind kind, const std::string& unit, AdSize, AdPosition) override {
        calls.push_back("create " + std::to_string(ad) + " " + adKindName(kind) + " " + unit);
    }
    void load(AdId ad, const std::string& unit, const AdRequest& r) override {
        calls.push_back("load " + std::to_string(ad) + " " + unit);
        requests.push_back(r);
    }
    void show(AdId ad) override { calls.push_back("show " + std::to_string(ad)); }
    void hide(AdId ad) override { calls.push_back("hide " + std::to_string(ad)); }
    void destroy(AdId ad) override { calls.push_back("destroy " + std::to_string(ad)); }
    void forget(AdId ad) override { calls.push_back("forget " + std::to_string(ad)); }

    // The lambda may capture by reference because join() ends the thread before the arguments go
    // out of scope. The join also means that the event has been handed to the sink when this
    // returns, though no handler has run yet: that takes a frame.
    void raiseOnAnotherThread(AdId ad, AdEvent event, std::string message = {}) {
        std::thread([&] {
            AdEventArgs args;
            args.event = event;
            args.message = message;
            sink->raise(ad, std::move(args));
        }).join();
    }
    // The request number must be one that initialize() recorded in initRequests, as it decides
    // which callback is answered.
    void completeOnAnotherThread(std::uint64_t request) {
        std::thread([&] { sink->initialized(request); }).join();
    }
};

// Stands for the script that registers handlers.
struct Owner : Trackable {};

struct PlatformAdNetwork : ::testing::Test {
    Engine e;
    FakeBackend* fake = nullptr;
    AdNetwork* network = nullptr;
    Owner owner;
    const std::thread::id mainThread = std::this_thread::get_id();

    // The raw pointer is taken before the move, since b is empty once the module has taken the
    // backend over.
    PlatformAdNetwork() {
        e.log().setEcho(false);
        auto b = std::make_unique<FakeBackend>();
        fake = b.get();
        network = &e.addModule<AdNetwork>(std::move(b));
    }
};

TEST_F(PlatformAdNetwork, EventsRaisedOnAnotherThreadRunOnlyWhenTheMainLoopDrains) {
    auto ad = network->createInterstitial("unit-a");
    std::vector<std::thread::id> ranOn;
    ad->on(AdEvent::Loaded, owner, "HandleInterstitialLoaded",
           [&](const AdEventArgs&) { ranOn.push_back(std::this_thread::get_id()); });

    fake->raiseOnAnotherThread(ad->id(), AdEvent::Loaded);
    EXPECT_TRUE(ranOn.empty()) << "the handler ran on the raising thread";
    EXPECT_FALSE(ad->isLoaded()) << "the main thread's view changes only with the event";
    // One raise leaves one queued task, which shows that the event was kept for the main thread
    // and not lost.
    EXPECT_EQ(e.mainThread().pending(), 1u);

    e.runFrame();
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainThread);
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(PlatformAdNetwork, EveryInitialiseIsAnsweredOnItsOwnOnTheMainThread) {
    int first = 0, second = 0;
    network->initialize([&] { ++first; });
    network->initialize([&] { ++second; });
    ASSERT_EQ(fake->initRequests.size(), 2u);
    // The second request is completed first, so a module that answered in the order of asking
    // would run the wrong callback and fail the checks below.
    fake->completeOnAnotherThread(fake->initRequests[1]);
    EXPECT_EQ(second, 0);
    e.runFrame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    fake->completeOnAnotherThread(fake->initRequests[0]);
    fake->completeOnAnotherThread(fake->initRequests[0]);  // a second report is ignored
    e.runFrame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(PlatformAdNetwork, HandlersAreNamedRegistrationsThatCanRepeat) {
    auto video = network->rewardBasedVideo();
    EXPECT_EQ(video, network->rewardBasedVideo()) << "one shared object";
    Owner other;
    int mine = 0, theirs = 0;
    // The older video path registers the same handler twice: each event then reaches it twice.
    video->on(AdEvent::Rewarded, owner, "HandleRewardBasedVideoRewarded",
              [&](const AdEventArgs&) { ++mine; });
    video->on(AdEvent::Rewarded, owner, "HandleRewardBasedVideoRewarded",
              [&](const AdEventArgs&) { ++mine; });
    // Same event and same handler name as the two above, but another owner, so a removal that went
    // by name alone would show up in theirs.
    video->on(AdEvent::Rewarded, other, "HandleRewardBasedVideoRewarded",
              [&](const AdEventArgs&) { ++theirs; });
    EXPECT_EQ(video->handlerCount(AdEvent::Rewarded), 3u);

    fake->raiseOnAnotherThread(video->id(), AdEvent::Rewarded);
    e.runFrame();
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 1);

    // Unregistering removes one registration of that owner only.
    EXPECT_TRUE(video->off(AdEvent::Rewarded, owner, "HandleRewardBasedVideoRewarded"));
    // Neither of these two matches a registration: the first has the wrong event, the second the
    // wrong name. Both must report false and leave the handlers in place.
    EXPECT_FALSE(video->off(AdEvent::Loaded, owner, "HandleRewardBasedVideoRewarded"));
    EXPECT_FALSE(video->off(AdEvent::Rewarded, owner, "HandleOnAdLoaded"));
    fake->raiseOnAnotherThread(video->id(), AdEvent::Rewarded);
    e.runFrame();
    // One of the two registrations of owner is left, so mine goes from 2 to 3, while theirs goes
    // from 1 to 2.
    EXPECT_EQ(mine, 3);
    EXPECT_EQ(theirs, 2);
}

TEST_F(PlatformAdNetwork, HandlersOfADestroyedOwnerAreSkippedAndDropped) {
    auto ad = network->createRewardedAd("unit-r");
    int calls = 0;
    {
        // The owner dies at the end of this block, after registering and before the event is
        // raised. The handler stays registered without a living owner until the delivery finds it.
        Owner gone;
        ad->on(AdEvent::Closed, gone, "HandleRewardedAdClosed",
               [&](const AdEventArgs&) { ++calls; });
    }
    fake->raiseOnAnotherThread(ad->id(), AdEvent::Closed);
    e.runFrame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ad->handlerCount(AdEvent::Closed), 0u);
}

TEST_F(PlatformAdNetwork, AllHandlersPresentWhenAnEventArrivesRunEvenIfOneRemovesAnother) {
    auto ad = network->createRewardedAd("unit-r");
    std::vector<std::string> ran;
    // The first handler unregisters the second while the event is being delivered. The second
    // still runs for this event and is absent from the next, so after two events the list reads
    // first, second, first.
    ad->on(AdEvent::Closed, owner, "first", [&](const AdEventArgs&) {
        ran.push_back("first");
        ad->off(AdEvent::Closed, owner, "second");
    });
    ad->on(AdEvent::Closed, owner, "second", [&](const AdEventArgs&) { ran.push_back("second"); });
    fake->raiseOnAnotherThread(ad->id(), AdEvent::Closed);
    e.runFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    fake->raiseOnAnotherThread(ad->id(), AdEvent::Closed);
    e.runFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(PlatformAdNetwork, AHandlerMayLetGoOfItsOwnAdvert) {
    std::shared_ptr<InterstitialAd> held = network->createInterstitial("unit-a");
    // Copied now because the handler puts another advert into held, and the old number is needed
    // for the checks afterwards.
    const AdId id = held->id();
    int closed = 0;
    held->on(AdEvent::Closed, owner, "HandleInterstitialClosed", [&](const AdEventArgs&) {
        ++closed;
        // This drops the test's only handle to the advert whose handler is running. The advert and
        // this closure must outlast the call even so.
        held = network->createInterstitial("unit-b");  // the service replaces it
    });
    fake->raiseOnAnotherThread(id, AdEvent::Closed);
    e.runFrame();
    EXPECT_EQ(closed, 1);
    EXPECT_NE(held->id(), id);
    // The new advert's "create" is recorded inside the handler, and "forget" for the old one comes
    // after it, so the release reaches the backend last.
    EXPECT_EQ(fake->calls.back(), "forget " + std::to_string(id));
    fake->raiseOnAnotherThread(id, AdEvent::Closed);  // reaches nobody now
    e.runFrame();
    EXPECT_EQ(closed, 1);
}

TEST_F(PlatformAdNetwork, TheLoadedStateFollowsTheEventsAndTheShows) {
    auto ad = network->createInterstitial("unit-a");
    // One row of the table: an action and the value isLoaded() must have after it. The rows build
    // on each other, so their order matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool loaded;
    };
    // Makes an action that raises ev later. The event is copied into the inner lambda because the
    // parameter is gone by the time the step runs; ad lives as long as the test and is taken by
    // reference.
    auto raise = [&](AdEvent ev) { return [&, ev] { fake->raiseOnAnotherThread(ad->id(), ev); }; };
    const std::vector<Step> steps = {
        {"created", [] {}, false},
        {"loaded", raise(AdEvent::Loaded), true},
        {"shown", [&] { ad->show(); }, false},
        {"loaded again", raise(AdEvent::Loaded), true},
        // The close and the failure to show are the earlier showing's: the new load stands.
        {"the earlier showing closed", raise(AdEvent::Closed), true},
        {"the earlier showing failed", raise(AdEvent::FailedToShow), true},
        {"load asked again", [&] { ad->load(AdRequest{}); }, false},
        {"failed", raise(AdEvent::FailedToLoad), false},
        {"loaded once more", raise(AdEvent::Loaded), true},
        {"destroyed", [&] { ad->destroy(); }, false},
        {"an event after destroy", raise(AdEvent::Loaded), false},
    };
    for (const Step& s : steps) {
        s.act();
        // Delivers an event raised by the step before the state is checked; for steps that call
        // the advert directly the frame must change nothing.
        e.runFrame();
        EXPECT_EQ(ad->isLoaded(), s.loaded) << s.what;
    }
    const auto callsAfterDestroy = fake->calls.size();
    ad->load(AdRequest{});
    ad->show();
    ad->destroy();
    EXPECT_EQ(fake->calls.size(), callsAfterDestroy) << "a destroyed advert asks nothing more";
}

TEST_F(PlatformAdNetwork, RequestsReachTheNetworkAsBuilt) {
    auto banner = network->createBanner("unit-b", AdSize::AdaptiveFullWidth, AdPosition::Top);
    AdRequest r;
    r.addKeyword("game").addExtra("npa", "1");
    banner->load(r);
    banner->show();
    banner->hide();
    banner->destroy();
    network->setMediationConsent(true);
    const std::string id = std::to_string(banner->id());
    // The whole list is compared, so an extra or reordered call fails too. The consent setting
    // does not appear here because the fake keeps it in a flag of its own.
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"create " + id + " banner unit-b", "load " + id + " unit-b",
                                        "show " + id, "hide " + id, "destroy " + id}));
    ASSERT_EQ(fake->requests.size(), 1u);
    EXPECT_EQ(fake->requests[0].keywords, std::vector<std::string>{"game"});
    EXPECT_EQ(fake->requests[0].extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    EXPECT_TRUE(fake->consent);

    auto video = network->rewardBasedVideo();
    // The shared video object gets its unit with each load instead of at creation, and unitId()
    // then reports that unit.
    video->load(AdRequest{}, "unit-v");
    EXPECT_EQ(video->unitId(), "unit-v");
    EXPECT_EQ(fake->calls.back(), "load " + std::to_string(video->id()) + " unit-v");
}

TEST_F(PlatformAdNetwork, AFailingHandlerIsOneErrorLineAndTheOthersStillRun) {
    auto ad = network->createInterstitial("unit-a");
    int after = 0;
    ad->on(AdEvent::FailedToLoad, owner, "HandleInterstitialFailedToLoad",
           [](const AdEventArgs&) { throw std::runtime_error("boom"); });
    ad->on(AdEvent::FailedToLoad, owner, "later", [&](const AdEventArgs& a) {
        // The text given on the raising thread must arrive unchanged, even though the handler
        // before this one threw.
        EXPECT_EQ(a.message, "no fill");
        ++after;
    });
    fake->raiseOnAnotherThread(ad->id(), AdEvent::FailedToLoad, "no fill");
    e.runFrame();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(e.log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(e.log().contains("HandleInterstitialFailedToLoad"));
}

TEST(PlatformAdNetworkNames, KindsReadBackFromTheirNames) {
    for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::Video})
        EXPECT_EQ(adKindFromName(adKindName(k)), k);
    // Names are matched with their case: a capital letter makes this one unknown, and the answer
    // is nullopt instead of a kind.
    EXPECT_EQ(adKindFromName("Rewarded"), std::nullopt);
}

TEST(PlatformAdNetworkLifetime, HandlesKeptAfterTheEngineIsGoneDoNothing) {
    std::shared_ptr<InterstitialAd> kept;
    std::shared_ptr<RewardBasedVideo> video;
    {
        // The engine, its module and the fake backend end with this block, while the two handles
        // live on outside it. The calls below must then do nothing instead of reaching for the
        // backend.
        Engine e;
        auto& n = e.addModule<AdNetwork>(std::make_unique<FakeBackend>());
        kept = n.createInterstitial("unit-a");
        video = n.rewardBasedVideo();
    }
    kept->load(AdRequest{});
    kept->show();
    kept->destroy();
    video->load(AdRequest{}, "unit-v");
    EXPECT_FALSE(kept->isLoaded());
    EXPECT_FALSE(video->isLoaded());
}

}  // namespace
}  // namespace engine
