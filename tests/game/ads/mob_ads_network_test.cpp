/*
 * Runs the advert service against a simulated network and checks what it asks for, what it shows
 * and what it logs. A test builds an AdsWorld, may change the service's fields before launch, then
 * starts it with launch(), or with ready() when the adverts should already have been asked for.
 * Answers from the network arrive as engine time passes, so runUntil or runFor stands between a
 * call and the check of its outcome. The adverts and the service instance are reached through
 * static members of MobAdsNetwork, while requests, the consent flag and the advert on screen are
 * read from the simulator.
 */
#include "game/ads/mob_ads_network.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/game/ads/ads_world.h"

namespace game {
namespace {

using adstest::AdsWorld;
using adstest::kInterstitials;
using engine::AdKind;
using engine::Reachability;

// ---------------------------------------------------------------------------------------------
// Initialisation

TEST(MobAdsNetwork, InitialisesOnceCompletedButAsksForEveryCallBeforeThat) {
    // Calls made before completion all reach the network and calls made after it do not, so two
    // before and two after still give 2.
    struct Case {
        const char* what;
        int callsBefore;  // before the network reports completion
        int callsAfter;
        int networkCalls;
    };
    for (const Case& c :
         {Case{"one call, then one after completion", 1, 1, 1},
          Case{"two calls before completion", 2, 0, 2}, Case{"two before, two after", 2, 2, 2}}) {
        SCOPED_TRACE(c.what);
        AdsWorld w;
        MobAdsNetwork& s = w.launch();
        // The counter stays at -1 until a completion has run; the completion starts it at 0.
        EXPECT_EQ(s.interstitialCounter, -1);
        for (int i = 0; i < c.callsBefore; ++i)
            s.InitializeAds();
        EXPECT_FALSE(s.initialized) << "only the completion step sets it";
        ASSERT_TRUE(w.runUntil([&] { return s.initialized; }));
        for (int i = 0; i < c.callsAfter; ++i)
            s.InitializeAds();
        // A second passes so that a late request caused by the calls after completion would be
        // counted below.
        w.e.runFor(1);
        EXPECT_EQ(w.sim->initializeCalls(), c.networkCalls);
        // Each completion loads a set of adverts; the last set is the one kept.
        EXPECT_EQ(w.sim->requestCount(AdKind::Interstitial), c.callsBefore);
        // Requests grow with completions, not with calls: in the last case four calls give two
        // banner requests, because the two later calls return without loading.
        EXPECT_EQ(w.sim->requestCount(AdKind::Banner), c.callsBefore);
        EXPECT_EQ(w.sim->requestCount(AdKind::Rewarded), c.callsBefore);
        // Two completions still leave 0, because the second starts again at the first unit instead
        // of moving on to the next.
        EXPECT_EQ(s.interstitialCounter, 0);
        EXPECT_TRUE(AdsWorld::allLoaded(s));
        EXPECT_TRUE(w.sim->pauseOnBackground());
    }
}

// Only a stored 1 counts as consent. An absent key, 0 and 2 leave the flag false and put npa=1 in
// the extras, so an unexpected value falls on the side of no consent.
TEST(MobAdsNetwork, ConsentDecidesTheMediationFlagAndTheNonPersonalisedExtra) {
    struct Case {
        std::optional<int> stored;
        bool consent;
        bool npa;
    };
    for (const Case& c : {Case{std::nullopt, false, true}, Case{0, false, true},
                          Case{1, true, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.stored ? "ConsentSet " + std::to_string(*c.stored) : "ConsentSet absent");
        AdsWorld w;
        // The value has to be stored before ready(), because the mediation flag is set during
        // initialisation.
        if (c.stored) w.settings->write("ConsentSet", *c.stored);
        w.ready();
        EXPECT_EQ(w.sim->mediationConsent(), c.consent);
        const auto requests = w.sim->requests();
        ASSERT_EQ(requests.size(), 3u) << "banner, interstitial, rewarded";
        for (const auto& r : requests) {
            SCOPED_TRACE(engine::adKindName(r.kind));
            EXPECT_EQ(r.request.keywords, std::vector<std::string>{"game"});
            // Whole maps are compared, so with consent the extras must be empty, not merely lack
            // this one entry.
            const std::map<std::string, std::string> none, npa{{"npa", "1"}};
            EXPECT_EQ(r.request.extras, c.npa ? npa : none);
        }
    }
}

// Consent is used in two places with different lifetimes. A request reads the stored value when it
// is made, while the mediation flag keeps what initialisation gave it. Storing 1 after starting
// with 0 therefore makes the next request a personalised one while the flag is still false.
TEST(MobAdsNetwork, ConsentIsReadAgainForEveryRequestButTheFlagStaysAsInitialised) {
    AdsWorld w;
    w.settings->write("ConsentSet", 0);
    MobAdsNetwork& s = w.ready();
    w.settings->write("ConsentSet", 1);  // stored after initialisation, nothing applied
    s.InitializeAds();                   // initialised: asks nothing, sets no flag
    s.ShowInterstitial();
    ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
    // Closing the advert makes the service load its successor, which is the first request made
    // after the stored value changed.
    w.sim->closeAdvert();
    // One unit comes from initialisation and the second from the close, so a size of 2 means the
    // new request is out.
    ASSERT_TRUE(w.runUntil([&] { return w.units(AdKind::Interstitial).size() == 2; }));
    const auto requests = w.sim->requests();
    EXPECT_EQ(requests.back().request.keywords, std::vector<std::string>{"game"});
    EXPECT_TRUE(requests.back().request.extras.empty()) << "consent given since";
    EXPECT_FALSE(w.sim->mediationConsent()) << "the flag keeps its value until the next run";
    EXPECT_EQ(w.sim->initializeCalls(), 1);
}

// applyStoredConsent() reads the setting again and passes it on without a second initialise call.
// Both directions are tried, consent given and consent withdrawn.
TEST(MobAdsNetwork, AppliedConsentSetsTheFlagAtOnceWithoutInitialisingAgain) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        AdsWorld w;
        // Starting from the opposite answer makes the change visible: for answer 1 the store first
        // holds 0, so the flag starts false and must become true.
        w.settings->write("ConsentSet", 1 - answer);
        MobAdsNetwork& s = w.ready();
        ASSERT_EQ(w.sim->mediationConsent(), answer == 0);
        w.settings->write("ConsentSet", answer);
        s.applyStoredConsent();
        EXPECT_EQ(w.sim->mediationConsent(), answer == 1);
        EXPECT_EQ(w.sim->initializeCalls(), 1);
    }
}

// The three flags work independently of each other. A flag that is off means no request of that
// kind is sent at all, not that its answer is ignored.
TEST(MobAdsNetwork, UsedFlagsChooseWhatTheCompletionLoads) {
    struct Case {
        bool banner, interstitial, rewarded;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                          Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "banner " << c.banner << " interstitial "
                                        << c.interstitial << " rewarded " << c.rewarded);
        // The callback sets the fields before the service starts, well ahead of the completion
        // whose loads depend on them.
        AdsWorld w([&](MobAdsNetwork& s) {
            s.bannerUsed = c.banner;
            s.intersitialUsed = c.interstitial;
            s.rewardedAdUsed = c.rewarded;
        });
        MobAdsNetwork& s = w.ready();
        w.e.runFor(0.5f);
        EXPECT_EQ(w.sim->requestCount(AdKind::Banner), c.banner ? 1 : 0);
        EXPECT_EQ(w.sim->requestCount(AdKind::Interstitial), c.interstitial ? 1 : 0);
        EXPECT_EQ(w.sim->requestCount(AdKind::Rewarded), c.rewarded ? 1 : 0);
        // The counter goes to 0 even where interstitials are off, so a 0 does not prove that an
        // interstitial was requested.
        EXPECT_EQ(s.interstitialCounter, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Start, registration and the menu scene loaded again

TEST(MobAdsNetwork, PackageNameIsCheckedAtStart) {
    // An empty field takes the identifier the device reports (the build's); only when both are
    // empty is it an error.
    struct Case {
        // The field as content sets it, the identifier the device reports, and the one line
        // expected for the pair. A filled field wins over the device, as com.other.game shows.
        std::string name;
        std::string device;
        std::string line;
        engine::LogLevel level;
    };
    for (const Case& c :
         {Case{"", "", "Enter a valid package name in inspector view!", engine::LogLevel::Error},
          Case{"", "com.truckyard.game", "Package Name IS :com.truckyard.game",
               engine::LogLevel::Info},
          Case{"com.other.game", "com.truckyard.game", "Package Name IS :com.other.game",
               engine::LogLevel::Info}}) {
        SCOPED_TRACE(c.line);
        AdsWorld::Options o;
        o.packageIdentifier = c.device;
        o.configure = [&](MobAdsNetwork& s) { s.PackageName = c.name; };
        AdsWorld w(o);
        w.launch();
        // Counting from sequence 0 covers the whole log, including lines written while the service
        // starts.
        EXPECT_EQ(w.lines(c.line, 0, c.level), 1);
        // A sum of 1 means exactly one of the two outcomes was logged; a start that printed both
        // would give 2.
        EXPECT_EQ(w.lines("Package Name IS :") + w.lines("Enter a valid package name"), 1);
    }
}

// Loading the menu scene again brings a second copy of the service. That copy has to disappear
// before it starts, so that the adverts, the counter and the initialised state of the first one
// simply carry on.
TEST(MobAdsNetwork, ReloadedMenuSceneLeavesTheRegisteredServiceAsItWas) {
    AdsWorld::Options o;
    o.fromPrefab = true;
    AdsWorld w(o);
    MobAdsNetwork& s = w.launch();
    EXPECT_EQ(s.object().name(), "MobAdsNetwork");
    // The registered object sits among the survivors, which a scene load leaves in place, so it
    // outlasts the menu scene it came with.
    EXPECT_EQ(s.object().scene(), &w.e.survivors());
    EXPECT_EQ(s.PackageName, "com.truckyard.game");
    EXPECT_EQ(s.InterstitialIds, kInterstitials);
    EXPECT_EQ(s.BannerID, "sim-test-banner");
    EXPECT_EQ(s.RewardedVideoId, "sim-test-rewarded");
    EXPECT_EQ(w.lines("Package Name IS :com.truckyard.game"), 1);

    // send() returns how many receivers took the call, so 1 shows that the method can be reached
    // by its string.
    EXPECT_EQ(s.object().send("InitializeAds"), 1) << "buttons call it by name";
    // The banner is awaited as well, because it has to exist before its address is kept for the
    // comparison after the reloads.
    ASSERT_TRUE(w.runUntil([&] {
        return AdsWorld::allLoaded(s) && MobAdsNetwork::bannerView && w.sim->bannerOnScreen();
    }));
    // Addresses are kept because state alone would not tell: adverts that had been requested again
    // could be just as ready, but they would be other objects.
    const auto* banner = MobAdsNetwork::bannerView.get();
    const auto* inter = MobAdsNetwork::interstitial.get();
    const auto* rewarded = MobAdsNetwork::rewardedAd.get();
    const auto requests = w.sim->requests().size();

    for (int reload = 0; reload < 2; ++reload) {
        SCOPED_TRACE(reload);
        // The mark limits the log checks to this reload, as the first start has already written
        // one Package Name line.
        const auto since = w.mark();
        w.e.loadScene("0MainScene");
        w.e.runFor(0.5f);
        EXPECT_EQ(w.e.activeSceneName(), "0MainScene");
        EXPECT_EQ(MobAdsNetwork::instance.get(), &s);
        EXPECT_EQ(w.e.findObjectsOfType<MobAdsNetwork>(true).size(), 1u) << "the copy is gone";
        EXPECT_EQ(w.lines("Package Name IS :", since), 0) << "the copy never starts";
        EXPECT_EQ(w.lines("Enter a valid package name", since), 0);
        EXPECT_EQ(w.e.log().count(engine::LogLevel::Error, since), 0u);
    }
    EXPECT_TRUE(s.initialized);
    EXPECT_EQ(s.interstitialCounter, 0);
    EXPECT_EQ(MobAdsNetwork::bannerView.get(), banner);
    EXPECT_EQ(MobAdsNetwork::interstitial.get(), inter);
    EXPECT_EQ(MobAdsNetwork::rewardedAd.get(), rewarded);
    EXPECT_TRUE(MobAdsNetwork::interstitial->isLoaded());
    EXPECT_TRUE(MobAdsNetwork::rewardedAd->isLoaded());
    EXPECT_EQ(w.sim->requests().size(), requests);
    EXPECT_EQ(w.sim->initializeCalls(), 1);

    // The interstitial loaded before the reloads can still be shown, and it is still the one from
    // index 0.
    s.ShowInterstitial();
    ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
    EXPECT_EQ(w.sim->onScreen()->unitId, "sim-test-interstitial-1");
}

// ---------------------------------------------------------------------------------------------
// Interstitials

TEST(MobAdsNetwork, InterstitialUnitsAreTakenInTurnAfterFailuresAndCloses) {
    // The simulator does not know the first unit, so its load fails and the service goes on to
    // index 1 by itself.
    AdsWorld w([](MobAdsNetwork& s) {
        s.InterstitialIds = {"sim-unknown-unit", "sim-test-interstitial-2",
                             "sim-test-interstitial-3"};
    });
    MobAdsNetwork& s = w.ready();  // index 0 failed, index 1 loaded
    EXPECT_EQ(w.units(AdKind::Interstitial),
              (std::vector<std::string>{"sim-unknown-unit", "sim-test-interstitial-2"}));
    EXPECT_EQ(s.interstitialCounter, 1);
    EXPECT_EQ(w.lines("HandleInterstitialFailedToLoad event received with message: simulated "
                      "network: unknown ad unit 'sim-unknown-unit'"),
              1);
    EXPECT_EQ(w.lines("HandleInterstitialLoaded event received"), 1);

    s.ShowInterstitial();
    // The opening is reported through a handler, so its log line is awaited before the screen is
    // looked at.
    ASSERT_TRUE(
        w.runUntil([&] { return w.lines("HandleInterstitialOpened event received") == 1; }));
    ASSERT_TRUE(w.sim->onScreen());
    EXPECT_EQ(w.sim->onScreen()->kind, AdKind::Interstitial);
    EXPECT_EQ(w.sim->onScreen()->unitId, "sim-test-interstitial-2");
    EXPECT_EQ(w.e.clock().timeScale(), 1.0f) << "the service leaves the game's time alone";
    s.ShowInterstitial();  // shown already: no longer loaded, nothing happens
    w.sim->closeAdvert();
    // The static now holds the successor: the close moves the counter from 1 to 2 and loads the
    // third unit.
    ASSERT_TRUE(w.runUntil([&] { return MobAdsNetwork::interstitial->isLoaded(); }));
    EXPECT_EQ(w.lines("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(w.units(AdKind::Interstitial),
              (std::vector<std::string>{"sim-unknown-unit", "sim-test-interstitial-2",
                                        "sim-test-interstitial-3"}));
    EXPECT_EQ(s.interstitialCounter, 2);

    // After the last identifier the turn starts over.
    s.ShowInterstitial();
    ASSERT_TRUE(w.runUntil([&] { return w.sim->onScreen().has_value(); }));
    w.sim->closeAdvert();
    // Three requests were made so far. Closing the third unit wraps the turn to index 0, which
    // fails again, and then index 1 is asked for, giving 5.
    ASSERT_TRUE(w.runUntil([&] { return w.units(AdKind::Interstitial).size() == 5; }));
    EXPECT_EQ(w.units(AdKind::Interstitial)[3], "sim-unknown-unit");
    EXPECT_EQ(w.units(AdKind::Interstitial)[4], "sim-test-interstitial-2");
    // Show was called three times but two adverts opened, so the call made while one was on screen
    // had no delayed effect either.
    EXPECT_EQ(w.lines("HandleInterstitialOpened event received"), 2);
}

TEST(MobAdsNetwork, ShowInterstitialWithNothingLoadedDoesNothingAndSaysNothing) {
    struct Case {
        const char* what;
        Reachability reach;
        // With 5 s the interstitial is still loading when the check runs, half a second after
        // initialisation.
        double latency;
        bool initialise;
    };
    for (const Case& c : {Case{"before initialisation", Reachability::Local, 0.1, false},
                          Case{"while the interstitial loads", Reachability::Local, 5, true},
                          Case{"offline since start", Reachability::None, 0.1, true}}) {
        SCOPED_TRACE(c.what);
        AdsWorld::Options o;
        o.reach = c.reach;
        o.latency = c.latency;
        AdsWorld w(o);
        MobAdsNetwork& s = w.launch();
        if (c.initialise) {
            s.InitializeAds();
            // Initialisation completes even with no network, which leaves a service that is
            // initialised but has no advert.
            ASSERT_TRUE(w.runUntil([&] { return s.initialized; }));
            w.e.runFor(0.5f);
        }
        const auto since = w.mark();
        const auto requests = w.sim->requests().size();
        s.ShowInterstitial();
        // Compared before any time passes, so lines from loads still under way are not put down to
        // this call.
        EXPECT_EQ(w.e.log().nextSequence(), since) << "not a line";
        EXPECT_EQ(w.sim->requests().size(), requests) << "no load asked";
        w.e.runFor(0.5f);
        EXPECT_FALSE(w.sim->onScreen());
        EXPECT_EQ(w.lines("HandleInterstitialOpened", since), 0);
        EXPECT_EQ(w.e.clock().timeScale(), 1.0f);
    }
}

// With no identifiers the service logs an error, leaves the interstitial pointer null and still
// loads the other kinds. A second completion must not repeat the error.
TEST(MobAdsNetwork, EmptyInterstitialListIsOneErrorAndNoInterstitials) {
    for (int calls : {1, 2}) {  // two calls before completion run the completion twice
        SCOPED_TRACE(calls);
        AdsWorld w([](MobAdsNetwork& s) { s.InterstitialIds.clear(); });
        MobAdsNetwork& s = w.launch();
        for (int i = 0; i < calls; ++i)
            s.InitializeAds();
        // allLoaded() turns true here although there is no interstitial, so it does not wait for
        // one when the list is empty.
        ASSERT_TRUE(w.runUntil([&] { return AdsWorld::allLoaded(s); }));
        w.e.runFor(1);
        EXPECT_EQ(w.e.log().count(engine::LogLevel::Error), 1u);
        // Together with the total above, this shows that the single error is this one and not some
        // other message.
        EXPECT_EQ(w.lines("InterstitialIds is empty", 0, engine::LogLevel::Error), 1);
        EXPECT_EQ(w.sim->requestCount(AdKind::Interstitial), 0);
        EXPECT_FALSE(MobAdsNetwork::interstitial);
        EXPECT_TRUE(MobAdsNetwork::rewardedAd->isLoaded()) << "the rest works as usual";
        s.ShowInterstitial();
        w.e.runFor(0.2f);
        EXPECT_FALSE(w.sim->onScreen());
    }
}

// A counter or id outside the list must not be used as an index. It leads to a load at a valid
// position, and the turn goes on from there.
TEST(MobAdsNetwork, CounterSetOutsideTheListStartsOverAtTheFirstUnit) {
    AdsWorld w;
    MobAdsNetwork& s = w.ready();
    s.interstitialCounter = -7;  // content may set it: it is a public field
    // With -7 stored, the call without an argument starts over at 0 and asks for the first unit a
    // second time, after the request ready() made.
    s.LoadInterstitial();
    EXPECT_EQ(s.interstitialCounter, 0);
    s.LoadInterstitial(-3);  // also an id below 0 moves on instead of reading before the list
    EXPECT_EQ(s.interstitialCounter, 1);
    // Used as an index, 3 would leave the counter at 3; instead the turn moves on from 1 to 2.
    s.LoadInterstitial(3);
    EXPECT_EQ(s.interstitialCounter, 2);
    EXPECT_EQ(w.units(AdKind::Interstitial),
              (std::vector<std::string>{"sim-test-interstitial-1", "sim-test-interstitial-1",
                                        "sim-test-interstitial-2", "sim-test-interstitial-3"}));
}

// ---------------------------------------------------------------------------------------------
// Banner and store page

TEST(MobAdsNetwork, BannerIsFullWidthAtTheTopAndFollowsShowAndHide) {
    AdsWorld w;
    MobAdsNetwork& s = w.launch();
    s.showBanner();  // nothing yet: nothing happens
    s.HideBanner();
    s.InitializeAds();
    ASSERT_TRUE(w.runUntil([&] { return w.lines("HandleAdLoaded event received") == 1; }));
    // The log line alone does not prove the pointer is set, and the lines below read through it.
    ASSERT_TRUE(MobAdsNetwork::bannerView);
    EXPECT_EQ(MobAdsNetwork::bannerView->unitId(), "sim-test-banner");
    EXPECT_EQ(MobAdsNetwork::bannerView->size(), engine::AdSize::AdaptiveFullWidth);
    EXPECT_EQ(MobAdsNetwork::bannerView->position(), engine::AdPosition::Top);
    EXPECT_TRUE(w.sim->bannerOnScreen()) << "the network shows a loaded banner by itself";
    // Called by name, as a button does. The banner has to follow at once, because no frame runs
    // between the call and the check.
    EXPECT_EQ(s.object().send("HideBanner"), 1);
    EXPECT_FALSE(w.sim->bannerOnScreen());
    EXPECT_EQ(s.object().send("showBanner"), 1);
    EXPECT_TRUE(w.sim->bannerOnScreen());
}

// The link uses the same fallback as the check at start: the field first, then the identifier of
// the device. With both empty the page is still opened, with nothing after id=.
TEST(MobAdsNetwork, RateUsOpensTheStorePageOfThePackage) {
    // The field, what the device reports, and the identifier the link ends with.
    struct Case {
        std::string field;
        std::string device;
        std::string linked;
    };
    for (const Case& c : {Case{"com.other.game", "com.truckyard.game", "com.other.game"},
                          Case{"", "com.truckyard.game", "com.truckyard.game"}, Case{"", "", ""}}) {
        SCOPED_TRACE(c.field + " / " + c.device);
        AdsWorld::Options o;
        o.packageIdentifier = c.device;
        o.configure = [&](MobAdsNetwork& s) { s.PackageName = c.field; };
        AdsWorld w(o);
        MobAdsNetwork& s = w.launch();
        EXPECT_EQ(s.object().send("RateUs"), 1);
        // The whole list is compared, so one call opens one link and no more.
        EXPECT_EQ(w.links, std::vector<std::string>{"market://details?id=" + c.linked});
    }
}

}  // namespace
}  // namespace game
