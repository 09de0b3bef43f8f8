/*
 * Follows requests for a rewarded advert through the service: refused at once, shown and rewarded,
 * closed early, or failed by the network. Each test builds its own world, brings the service to
 * the state it needs, ends the advert through the simulated network and counts callbacks, log
 * lines and loads. The service holds one current advert and one stored pair of callbacks, so a
 * newer request can take the place of an older one. What the network reports arrives in later
 * frames, so tests run frames before they judge an outcome.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/mob_ads_network.h"
#include "tests/game/ads/ads_world.h"

namespace game {
namespace {

using adstest::AdsWorld;
using adstest::Outcome;
using engine::AdKind;
using engine::Reachability;

// ---------------------------------------------------------------------------------------------
// Rewarded adverts

TEST(MobAdsNetworkRewarded, RewardedAdvertWhileLoadingFailsBeforeReturningThenSaysNotReady) {
    AdsWorld::Options o;
    // Much longer than the 0.1 s of initialising, which leaves a stretch where the service is
    // initialised and its advert still loading.
    o.latency = 5;
    AdsWorld w(o);
    MobAdsNetwork& s = w.launch();
    s.InitializeAds();
    ASSERT_TRUE(w.runUntil([&] { return s.initialized; }));
    ASSERT_TRUE(MobAdsNetwork::rewardedAd);
    ASSERT_FALSE(MobAdsNetwork::rewardedAd->isLoaded());
    const int loads = w.sim->requestCount(AdKind::Rewarded);

    Outcome out;
    // Starts true so that a Fail that never ran could not pass for the right order.
    bool lineBeforeFail = true;
    s.ShowRewardedAd(out.onSuccess(), [&] {
        ++out.fail;
        // Reads the log from inside the callback: no line yet here, one line once the call has
        // returned.
        lineBeforeFail = w.lines("Rewarded ad is not ready yet") > 0;
    });
    EXPECT_EQ(out.fail, 1) << "before the call returns";
    EXPECT_FALSE(lineBeforeFail) << "Fail runs first, then the line";
    EXPECT_EQ(w.lines("Rewarded ad is not ready yet"), 1);
    EXPECT_EQ(w.sim->requestCount(AdKind::Rewarded), loads) << "no new load";

    // The limit of 6 s outlasts the 5 s load. The further second then shows that a refused request
    // is not taken up again when its advert arrives.
    ASSERT_TRUE(w.runUntil([] { return MobAdsNetwork::rewardedAd->isLoaded(); }, 6));
    w.e.runFor(1);
    EXPECT_EQ(out.fail, 1);
    EXPECT_EQ(out.success, 0);
}

TEST(MobAdsNetworkRewarded, RewardedAdvertBeforeInitialisationFailsAndKeepsTheStoredCallbacks) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "still initialising" : "never asked");
        AdsWorld w;
        MobAdsNetwork& s = w.launch();
        if (asked) s.InitializeAds();
        int storedSuccess = 0, storedFail = 0;
        // Markers for the pair that is in place before the request. Function objects cannot be
        // compared, so the test calls them afterwards and sees which counters move.
        s.successAction = [&] { ++storedSuccess; };
        s.failAction = [&] { ++storedFail; };

        Outcome out;
        s.ShowRewardedAd(out.onSuccess(), out.onFail());
        EXPECT_EQ(out.fail, 1);
        EXPECT_EQ(out.success, 0);
        // That line belongs to an initialised service whose advert is still loading; here Fail is
        // the whole answer.
        EXPECT_EQ(w.lines("Rewarded ad is not ready yet"), 0);
        ASSERT_TRUE(s.successAction && s.failAction);
        s.successAction();
        s.failAction();
        EXPECT_EQ(storedSuccess, 1) << "the stored callbacks are the ones set before";
        EXPECT_EQ(storedFail, 1);
        EXPECT_EQ(out.fail, 1);
    }
}

TEST(MobAdsNetworkRewarded, RewardedAdvertOutcomesAndTheNextLoad) {
    struct Case {
        const char* what;
        // Ends the advert on screen in the case's own way, which may take frames of its own.
        std::function<void(AdsWorld&)> end;
        int success;
    };
    const Case cases[] = {
        {"watched to the end", [](AdsWorld& w) { w.sim->watchAdvertToEnd(); }, 1},
        {"closed before the reward", [](AdsWorld& w) { w.sim->closeAdvert(); }, 0},
        {"countdown ran out, then closed",
         [](AdsWorld& w) {
             // The world's rewarded adverts last 1 s, so after 1.2 s the reward is earned and
             // closing cannot take it back.
             w.e.runFor(1.2f);
             w.sim->closeAdvert();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsWorld w;
        MobAdsNetwork& s = w.ready();
        // Kept for its address alone and not followed later, since the service replaces the advert
        // after it closes.
        const auto* before = MobAdsNetwork::rewardedAd.get();
        Outcome out;
        s.ShowRewardedAd(out.onSuccess(), out.onFail());
        EXPECT_EQ(out.fail + out.success, 0) << "nothing until the network reports";
        // The advert must be open before it can be ended, and opening takes frames.
        ASSERT_TRUE(w.runUntil([&] { return w.lines("RewardedAdOpening event received") == 1; }));
        ASSERT_TRUE(w.sim->onScreen());
        EXPECT_EQ(w.sim->onScreen()->kind, AdKind::Rewarded);
        c.end(w);
        ASSERT_TRUE(w.runUntil([&] { return w.lines("RewardedAdClosed event received") == 1; }));
        // Gives a second callback time to turn up, and the next advert time to load, which the
        // isLoaded() check below needs.
        w.e.runFor(1);
        EXPECT_EQ(out.success, c.success);
        // Closing before the reward is not a failure: that request hears neither Success nor Fail.
        EXPECT_EQ(out.fail, 0);
        for (auto id : out.threads) {
            EXPECT_EQ(id, std::this_thread::get_id()) << "callbacks run on the main thread";
            // The network has a thread of its own, and a callback run there would touch the scene
            // while a frame is under way.
            EXPECT_NE(id, w.sim->workerThread());
        }
        // A new advert for the same unit, loading or loaded.
        EXPECT_NE(MobAdsNetwork::rewardedAd.get(), before);
        EXPECT_EQ(MobAdsNetwork::rewardedAd->unitId(), "sim-test-rewarded");
        EXPECT_EQ(w.units(AdKind::Rewarded),
                  (std::vector<std::string>{"sim-test-rewarded", "sim-test-rewarded"}));
        EXPECT_TRUE(MobAdsNetwork::rewardedAd->isLoaded());
        // The replacement is wired up once; a second handler would pay one reward twice.
        EXPECT_EQ(MobAdsNetwork::rewardedAd->handlerCount(engine::AdEvent::Rewarded), 1u);
    }
}

TEST(MobAdsNetworkRewarded, RewardedAdvertThatCannotBeShownCallsFailOnceAndLoadsAgain) {
    AdsWorld w;
    MobAdsNetwork& s = w.ready();
    s.ShowInterstitial();  // the network shows one advert at a time
    ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
    Outcome out;
    s.ShowRewardedAd(out.onSuccess(), out.onFail());
    // Unlike an advert still loading, a loaded one is refused by the network, so Fail comes in a
    // later frame and not within the call.
    EXPECT_EQ(out.fail, 0) << "it was loaded: the network is asked to show it";
    ASSERT_TRUE(w.runUntil([&] { return out.fail > 0; }));
    w.e.runFor(1);
    EXPECT_EQ(out.fail, 1);
    EXPECT_EQ(out.success, 0);
    ASSERT_EQ(out.threads.size(), 1u);
    EXPECT_EQ(out.threads[0], std::this_thread::get_id());
    EXPECT_EQ(w.lines("RewardedAdFailedToShow event received with message: simulated network: "
                      "another advert is on screen"),
              1);
    // The load at the start and the one after the failed show.
    EXPECT_EQ(w.sim->requestCount(AdKind::Rewarded), 2);
    EXPECT_TRUE(MobAdsNetwork::rewardedAd->isLoaded());
}

TEST(MobAdsNetworkRewarded, SecondRequestWhileAnAdvertIsOnScreenGetsOnlyItsFail) {
    AdsWorld w;
    MobAdsNetwork& s = w.ready();
    Outcome first, second;
    s.ShowRewardedAd(first.onSuccess(), first.onFail());
    ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
    s.ShowRewardedAd(second.onSuccess(), second.onFail());  // replaces the stored callbacks
    // The advert on screen is already used up and cannot be shown again, so this request is
    // refused within the call.
    EXPECT_EQ(second.fail, 1);
    w.sim->watchAdvertToEnd();
    ASSERT_TRUE(w.runUntil([&] { return w.lines("RewardedAdClosed event received") == 1; }));
    // The reward is earned after the second request had its Fail, so it must not bring that
    // request a Success as well.
    EXPECT_EQ(second.success, 0) << "at most one callback per request";
    EXPECT_EQ(second.fail, 1);
    EXPECT_EQ(first.success + first.fail, 0) << "its callbacks were replaced";
}

TEST(MobAdsNetworkRewarded, OfflineRewardedLoadsRetryTheSameUnitAndShowingFailsAtOnce) {
    AdsWorld::Options o;
    // Offline from the start, so no load is ever filled and the retries can be followed from the
    // first.
    o.reach = Reachability::None;
    AdsWorld w(o);
    MobAdsNetwork& s = w.launch();
    s.InitializeAds();
    // Four loads of each: at once, the first retry at once, then after 1 s and 2 s.
    w.e.runFor(4);
    const auto rewarded = w.units(AdKind::Rewarded);
    EXPECT_GE(rewarded.size(), 4u);
    for (const auto& u : rewarded)
        EXPECT_EQ(u, "sim-test-rewarded");
    // The fourth load may still be waiting for its answer when the time is up, so three failures
    // are enough.
    EXPECT_GE(w.lines("RewardedAdFailedToLoad event received with message: simulated network: "
                      "no network connection"),
              3);
    const auto inter = w.units(AdKind::Interstitial);
    ASSERT_GE(inter.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(inter.begin(), inter.begin() + 4),
              (std::vector<std::string>{"sim-test-interstitial-1", "sim-test-interstitial-2",
                                        "sim-test-interstitial-3", "sim-test-interstitial-1"}));
    EXPECT_EQ(w.sim->requestCount(AdKind::Banner), 1) << "a failed banner is not asked again";
    EXPECT_EQ(w.lines("HandleFailedToReceiveAd event received with message: simulated network: "
                      "no network connection"),
              1);

    Outcome out;
    // Between retries there is nothing to show, so the request is answered like one made while an
    // advert is loading.
    s.ShowRewardedAd(out.onSuccess(), out.onFail());
    EXPECT_EQ(out.fail, 1);
    EXPECT_EQ(w.lines("Rewarded ad is not ready yet"), 1);
}

// A scene script that asks for a rewarded advert, as the carousel does.
struct Caller : engine::Script {
    int successes = 0;
    // Asks with a callback that reaches this script through a Ref, not a bare pointer, so it can
    // tell that the script is gone. With `checked` it tests get() first and does nothing for a
    // missing caller; without, using the Ref raises a missing reference.
    void ask(bool checked) {
        engine::Ref<Caller> self(this);
        // The label is what the error names, and the test looks for "missing reference: the
        // caller".
        self.setLabel("the caller");
        if (checked)
            MobAdsNetwork::instance->ShowRewardedAd(
                [self] {
                    if (Caller* c = self.get()) ++c->successes;
                },
                [] {});
        else
            MobAdsNetwork::instance->ShowRewardedAd([self] { ++self->successes; }, [] {});
    }
};

TEST(MobAdsNetworkRewarded, CallbackOfACallerThatIsGoneDoesNotStopTheService) {
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "callback checks its Ref" : "callback uses its Ref unchecked");
        AdsWorld w;
        MobAdsNetwork& s = w.ready();
        engine::SceneObject& callerObject = w.e.createObject("Caller");
        callerObject.add<Caller>().ask(checked);
        ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
        // Destroyed while its advert is on screen, so the reward comes for a caller that no longer
        // exists.
        w.e.destroy(callerObject);
        w.e.runFrame();
        // Taken after the destruction, so the errors counted below come from the reward and what
        // follows it.
        const auto since = w.mark();
        w.sim->watchAdvertToEnd();
        ASSERT_TRUE(w.runUntil([&] { return w.lines("RewardedAdClosed event received") == 1; }));
        // The unchecked callback's fault is caught by the service and logged as one error; the
        // checked one leaves no trace.
        EXPECT_EQ(w.e.log().count(engine::LogLevel::Error, since), checked ? 0u : 1u);
        // The line names the callback and the service's object, then the label of what was
        // missing, so the faulty caller can be found from the log.
        const int faultLines = w.lines(
            "MobAdsNetwork.Success callback on '/MobAdsNetwork': missing reference: the caller",
            since);
        EXPECT_EQ(faultLines, checked ? 0 : 1);
        // The service goes on: the next advert loads and is shown.
        ASSERT_TRUE(w.runUntil([] { return MobAdsNetwork::rewardedAd->isLoaded(); }));
        Outcome out;
        s.ShowRewardedAd(out.onSuccess(), out.onFail());
        ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
        w.sim->watchAdvertToEnd();
        ASSERT_TRUE(w.runUntil([&] { return out.success == 1; }));
    }
}

TEST(MobAdsNetworkRewarded, ThrowingFailCallbackStillLoadsTheNextRewardedAdvert) {
    AdsWorld w;
    MobAdsNetwork& s = w.ready();
    s.ShowInterstitial();
    ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
    // Refused because the interstitial is on screen, so the service runs this Fail from the
    // network's report, where a throw could cut short the work still to do.
    s.ShowRewardedAd([] {}, [] { throw engine::MissingReference("noInternetPanel (not set)"); });
    ASSERT_TRUE(w.runUntil([&] { return w.lines("RewardedAdFailedToShow event received") == 1; }));
    EXPECT_EQ(w.lines("MobAdsNetwork.Fail callback on '/MobAdsNetwork': missing reference: "
                      "noInternetPanel",
                      0, engine::LogLevel::Error),
              1);
    // The second load proves that the service went on after the throw.
    EXPECT_EQ(w.sim->requestCount(AdKind::Rewarded), 2);
    // Handlers are attached once to the new advert too, so its closing will be dealt with once.
    EXPECT_EQ(MobAdsNetwork::rewardedAd->handlerCount(engine::AdEvent::Closed), 1u);
}

}  // namespace
}  // namespace game
