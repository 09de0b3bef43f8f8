#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/mob_ads_network.h"
#include "tests/game/ads/ads_world.h"

namespace game {
namespace {

using adstest::AdsWorld;
using engine::AdKind;
using engine::Reachability;

// Seconds between one load of a kind and the next.
std::vector<double> gaps(const AdsWorld& w, AdKind kind) {
    std::vector<double> times, out;
    for (const auto& r : w.sim->requests())
        if (r.kind == kind) times.push_back(r.time);
    for (std::size_t i = 1; i < times.size(); ++i)
        out.push_back(times[i] - times[i - 1]);
    return out;
}

AdsWorld::Options offline(double latency = 0.5) {
    AdsWorld::Options o;
    o.reach = Reachability::None;
    o.latency = latency;
    return o;
}

// Each failure takes the network's half second and a frame to arrive; after the first retry,
// which goes at once, the wait doubles from 1 s and stops growing at 64 s. A paused game (time
// scale 0) retries all the same.
TEST(MobAdsNetworkRetry, OfflineFailedLoadsBackOffDoublingUpTo64Seconds) {
    AdsWorld w(offline());
    MobAdsNetwork& s = w.launch();
    s.InitializeAds();
    w.e.runFor(1);
    w.e.clock().setTimeScale(0);
    w.e.runFor(260);
    const std::vector<double> waits = {0, 1, 2, 4, 8, 16, 32, 64, 64};
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(engine::adKindName(kind));
        const auto g = gaps(w, kind);
        ASSERT_GE(g.size(), waits.size());
        for (std::size_t i = 0; i < waits.size(); ++i)
            EXPECT_NEAR(g[i], 0.5 + waits[i], 2.5 / 60) << "gap " << i;
    }
    EXPECT_EQ(w.units(AdKind::Interstitial)[3], "sim-test-interstitial-1")
        << "the rotation goes on with each retry";
    for (const auto& u : w.units(AdKind::Rewarded))
        EXPECT_EQ(u, "sim-test-rewarded");
    // Four lines a second for ever before; now a handful in a whole minute.
    const auto since = w.mark();
    w.e.runFor(60);
    EXPECT_LE(w.lines("FailedToLoad event received", since), 2);
}

TEST(MobAdsNetworkRetry, TheNetworkComingBackLoadsAtOnceAndAFilledLoadStartsTheCountAgain) {
    AdsWorld w(offline());
    MobAdsNetwork& s = w.launch();
    s.InitializeAds();
    w.e.runFor(40);  // a 32 s wait is under way
    const auto before = w.sim->requests().size();
    w.device->setReachabilityOverride(Reachability::Local);
    w.e.runFrame();
    EXPECT_EQ(w.sim->requestCount(AdKind::Interstitial) + w.sim->requestCount(AdKind::Rewarded),
              static_cast<int>(before) - 1 + 2)
        << "both kinds load in the frame the network is back (the banner is never retried)";
    ASSERT_TRUE(w.runUntil([&] { return AdsWorld::allLoaded(s); }, 1));

    // Offline again, the rewarded advert is shown and closed: its next load fails, and the count
    // starts from the beginning, not from where it stood.
    adstest::Outcome out;
    s.ShowRewardedAd(out.onSuccess(), out.onFail());
    w.e.runFor(0.1f);
    w.device->setReachabilityOverride(Reachability::None);
    w.sim->closeAdvert();
    w.e.runFor(2.2f);  // the load after the close, the retry at once and the one after 1 s
    const auto g = gaps(w, AdKind::Rewarded);
    ASSERT_GE(g.size(), 3u);
    EXPECT_NEAR(g[g.size() - 2], 0.5, 2.5 / 60) << "the first retry at once";
    EXPECT_NEAR(g[g.size() - 1], 1.5, 2.5 / 60) << "then a wait of 1 s";
}

// Online with no fill, a filled load also starts the count again.
TEST(MobAdsNetworkRetry, AFilledLoadStartsTheCountAgainOnline) {
    AdsWorld::Options o;
    o.latency = 0.5;
    AdsWorld w(o);
    w.sim->setFill(false);
    MobAdsNetwork& s = w.launch();
    s.InitializeAds();
    w.e.runFor(10);
    w.sim->setFill(true);
    ASSERT_TRUE(w.runUntil([&] { return AdsWorld::allLoaded(s); }, 20))
        << "the waiting retries fill";
    const int loads = w.sim->requestCount(AdKind::Interstitial);
    w.sim->setFill(false);
    s.ShowInterstitial();
    w.e.runFor(0.1f);
    w.sim->closeAdvert();
    w.e.runFor(1.8f);
    EXPECT_EQ(w.sim->requestCount(AdKind::Interstitial), loads + 2)
        << "the load after the close and its first retry at once; the next one waits";
}

}  // namespace
}  // namespace game
