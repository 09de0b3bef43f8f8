/*
 * Keeps adverts loaded through a loop driven by network events: completed initialisation loads
 * each enabled kind, and the interstitial and rewarded handlers load a successor after a failure
 * or a close. A failed load goes through retryNow, which either lets the handler load at once or
 * leaves a due time that onFrame picks up through runRetries. The current adverts are static,
 * while the retry counts and the state of the reward request belong to the service object.
 * ShowRewardedAd opens a request, and answered_ lets one callback at most close it.
 */
#include "game/ads/mob_ads_network.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "game/ads/ad_consent.h"
#include "game/services.h"

namespace game {

namespace {

using engine::AdEvent;
using engine::AdEventArgs;

using Handler = void (MobAdsNetwork::*)(const AdEventArgs&);
// One row of a handler table. The owner, event and name together identify a registration when it
// is taken off again, so registerAll and unregisterAll must be given the same table for the same
// advert.
struct HandlerEntry {
    AdEvent event;
    const char* name;
    Handler handler;
};

// These are not unregistered one by one: loadBanner destroys the old view instead.
constexpr HandlerEntry kBannerHandlers[] = {
    {AdEvent::Loaded, "HandleAdLoaded", &MobAdsNetwork::HandleAdLoaded},
    {AdEvent::FailedToLoad, "HandleAdFailedToLoad", &MobAdsNetwork::HandleAdFailedToLoad},
    {AdEvent::Opened, "HandleAdOpened", &MobAdsNetwork::HandleAdOpened},
    {AdEvent::Closed, "HandleAdClosed", &MobAdsNetwork::HandleAdClosed},
    {AdEvent::LeftApplication, "HandleAdLeftApplication", &MobAdsNetwork::HandleAdLeftApplication},
};

// Loaded, FailedToLoad and Closed drive the retry count and the rotation; the other two rows only
// log.
constexpr HandlerEntry kInterstitialHandlers[] = {
    {AdEvent::Loaded, "HandleInterstitialLoaded", &MobAdsNetwork::HandleInterstitialLoaded},
    {AdEvent::FailedToLoad, "HandleInterstitialFailedToLoad",
     &MobAdsNetwork::HandleInterstitialFailedToLoad},
    {AdEvent::Opened, "HandleInterstitialOpened", &MobAdsNetwork::HandleInterstitialOpened},
    {AdEvent::Closed, "HandleInterstitialClosed", &MobAdsNetwork::HandleInterstitialClosed},
    {AdEvent::LeftApplication, "HandleInterstitialLeftApplication",
     &MobAdsNetwork::HandleInterstitialLeftApplication},
};

// Two rows answer the open reward request: FailedToShow with Fail and Rewarded with Success.
// FailedToLoad and Closed leave it unanswered.
constexpr HandlerEntry kRewardedHandlers[] = {
    {AdEvent::Loaded, "HandleRewardedAdLoaded", &MobAdsNetwork::HandleRewardedAdLoaded},
    {AdEvent::FailedToLoad, "HandleRewardedAdFailedToLoad",
     &MobAdsNetwork::HandleRewardedAdFailedToLoad},
    {AdEvent::Opened, "HandleRewardedAdOpening", &MobAdsNetwork::HandleRewardedAdOpening},
    {AdEvent::FailedToShow, "HandleRewardedAdFailedToShow",
     &MobAdsNetwork::HandleRewardedAdFailedToShow},
    {AdEvent::Rewarded, "OnSuccess", &MobAdsNetwork::OnSuccess},
    {AdEvent::Closed, "HandleRewardedAdClosed", &MobAdsNetwork::HandleRewardedAdClosed},
};

// The handlers are registered with the service as their owner, so the network skips them once
// the service is gone and `self` never dangles.
void registerAll(MobAdsNetwork& self, engine::AdHandle& ad, std::span<const HandlerEntry> table) {
    // The member pointer is copied into the closure, which therefore does not refer to the loop
    // variable after the loop ends.
    for (const HandlerEntry& h : table)
        ad.on(h.event, self, h.name,
              [&self, fn = h.handler](const AdEventArgs& args) { (self.*fn)(args); });
}

void unregisterAll(MobAdsNetwork& self, engine::AdHandle& ad, std::span<const HandlerEntry> table) {
    for (const HandlerEntry& h : table)
        ad.off(h.event, self, h.name);
}

// Waits between failed loads: the first retry goes at once, as a phone's network answers a
// failure in about half a second; then 1 s, doubling up to 64 s.
constexpr double kFirstRetryWait = 1;
constexpr double kLongestRetryWait = 64;

}  // namespace

// The strings are the names by which content and buttons find these members, so renaming a member
// in C++ must leave its string alone.
void MobAdsNetwork::describe(engine::ScriptType<MobAdsNetwork>& t) {
    t.field("BannerID", &MobAdsNetwork::BannerID)
        .field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
        .field("PackageName", &MobAdsNetwork::PackageName)
        .field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
        .field("interstitialCounter", &MobAdsNetwork::interstitialCounter)
        .field("initialized", &MobAdsNetwork::initialized)
        .field("bannerUsed", &MobAdsNetwork::bannerUsed)
        .field("intersitialUsed", &MobAdsNetwork::intersitialUsed)
        .field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed)
        .field("instance", &MobAdsNetwork::instance)
        .method("InitializeAds", &MobAdsNetwork::InitializeAds)
        .method("ShowInterstitial", &MobAdsNetwork::ShowInterstitial)
        .method("showBanner", &MobAdsNetwork::showBanner)
        .method("HideBanner", &MobAdsNetwork::HideBanner)
        .method("RateUs", &MobAdsNetwork::RateUs);
}

// Statics outlive the service object, so they have to be cleared by hand for a fresh start.
void MobAdsNetwork::resetStatics() {
    instance = nullptr;
    bannerView.reset();
    interstitial.reset();
    rewardedAd.reset();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void MobAdsNetwork::onAwake() {
    // The first service to wake registers itself and survives scene changes, which keeps its retry
    // counts and its open request alive along with it.
    if (!instance) {
        engine().keepAcrossScenes(object());
        instance = this;
        return;
    }
    // The copy that arrives with a reloaded menu scene: marked now, it never starts and goes at
    // the end of the frame; the registered service is left alone.
    engine().destroy(object());
}

void MobAdsNetwork::onStart() {
    if (instance && instance->initialized) return;
    // The scene may leave the identifier to the build: the one the device reports.
    if (PackageName.empty()) PackageName = device(*this).packageIdentifier();
    if (PackageName.empty())
        log().error("Enter a valid package name in inspector view!");
    else
        log().info("Package Name IS :" + PackageName);
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void MobAdsNetwork::InitializeAds() {
    if (initialized) return;
    // Comes before initialize() so that the network already has the current consent flag when it
    // starts up.
    applyStoredConsent();
    // The callback arrives through the engine's queue on the main thread; the Ref keeps it
    // harmless if the service has gone meanwhile.
    adNetwork(*this).initialize([self = engine::Ref<MobAdsNetwork>(this)] {
        if (MobAdsNetwork* s = self.get()) s->initializationComplete();
    });
}

// A missing answer sets the flag to false, just as a refusal does.
void MobAdsNetwork::applyStoredConsent() {
    adNetwork(*this).setMediationConsent(adConsentGiven(settings(*this)));
}

// Each run replaces the adverts of the enabled kinds and restarts the interstitial rotation, so a
// second completion leads to the same state as the first.
void MobAdsNetwork::initializationComplete() {
    initialized = true;
    // Everything loads afresh here; a retry still waiting would only load twice.
    interstitialRetry_ = {};
    // An empty Retry has no failures and a negative due time, so runRetries finds nothing to do.
    rewardedRetry_ = {};
    // Passing the index leaves interstitialCounter untouched; it is set to 0 below to match, so
    // with several units the next rotation step loads index 1.
    if (intersitialUsed) LoadInterstitial(0);
    if (bannerUsed) loadBanner();
    if (rewardedAdUsed) CreateAndLoadRewardedAd();
    interstitialCounter = 0;
    adNetwork(*this).setPauseOnBackground(true);
}

engine::AdRequest MobAdsNetwork::CreateAdRequest() {
    engine::AdRequest request;
    request.addKeyword("game");
    // Read afresh for every load: an answer given after initialisation counts from then on.
    askNonPersonalisedWithoutConsent(request, settings(*this));
    return request;
}

// ---------------------------------------------------------------------------------------------
// Retrying failed loads

double MobAdsNetwork::retryWait(int failuresInARow) {
    // For example, 2 failures give 2^0 = 1 s, 5 give 2^3 = 8 s and 8 give 2^6 = 64 s; 9 would give
    // 128 s and is cut to 64. Limiting the exponent to 16 keeps the power small however long the
    // run of failures gets.
    if (failuresInARow <= 1) return 0;
    const double wait = kFirstRetryWait * std::exp2(std::min(failuresInARow - 2, 16));
    return std::min(wait, kLongestRetryWait);
}

// True tells the calling handler to load right away, and dueAt is then left as it was. False means
// the time is noted and the handler must not load, because runRetries will.
bool MobAdsNetwork::retryNow(Retry& retry) {
    ++retry.failures;
    const double wait = retryWait(retry.failures);
    if (wait <= 0) return true;
    // Unscaled time: a paused game still gets its adverts back.
    retry.dueAt = time().unscaledTime() + wait;
    return false;
}

void MobAdsNetwork::runRetries(bool force) {
    const double now = time().unscaledTime();
    // Clears the due time before the caller loads, so one waiting retry starts one load, and a new
    // failure can set its own time without being overwritten. Being forced skips only the time
    // check: with no retry waiting (negative dueAt) nothing loads even then.
    auto due = [&](Retry& r) {
        if (r.dueAt < 0 || (!force && now + engine::Clock::kEpsilon < r.dueAt)) return false;
        r.dueAt = -1;
        return true;
    };
    // An interstitial retry moves on to the next unit, while a rewarded retry asks for the same
    // unit again.
    if (due(interstitialRetry_)) LoadInterstitial();
    if (due(rewardedRetry_)) CreateAndLoadRewardedAd();
}

void MobAdsNetwork::onFrame() {
    const bool isOnline = online(*this);
    // True only in the frame where the connection returns. wasOnline_ starts as true, so a game
    // launched online does not count its first frame as a return.
    const bool cameBack = isOnline && !wasOnline_;
    wasOnline_ = isOnline;
    if (cameBack) {
        // With the count at 0, a load that fails just after the return is failure number 1 again
        // and is retried at once instead of after up to 64 s.
        interstitialRetry_.failures = 0;
        rewardedRetry_.failures = 0;
    }
    runRetries(cameBack);
}

// ---------------------------------------------------------------------------------------------
// Banner

void MobAdsNetwork::loadBanner() {
    if (bannerView) bannerView->destroy();
    bannerView = adNetwork(*this).createBanner(BannerID, engine::AdSize::AdaptiveFullWidth,
                                               engine::AdPosition::Top);
    // Handlers go on before load(), so that an event raised by the load finds them; the other two
    // kinds follow the same order.
    registerAll(*this, *bannerView, kBannerHandlers);
    bannerView->load(CreateAdRequest());
}

void MobAdsNetwork::showBanner() {
    if (bannerView) bannerView->show();
}

void MobAdsNetwork::HideBanner() {
    if (bannerView) bannerView->hide();
}

void MobAdsNetwork::HandleAdLoaded(const AdEventArgs&) {
    log().info("HandleAdLoaded event received");
}

void MobAdsNetwork::HandleAdFailedToLoad(const AdEventArgs& args) {
    // A banner that fails is not asked for again.
    log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void MobAdsNetwork::HandleAdOpened(const AdEventArgs&) {
    log().info("HandleAdOpened event received");
}

void MobAdsNetwork::HandleAdClosed(const AdEventArgs&) {
    log().info("HandleAdClosed event received");
}

void MobAdsNetwork::HandleAdLeftApplication(const AdEventArgs&) {
    log().info("HandleAdLeftApplication event received");
}

// ---------------------------------------------------------------------------------------------
// Interstitial

void MobAdsNetwork::LoadInterstitial(int id) {
    if (InterstitialIds.empty()) {
        // Without identifiers the rotation below would never end; the game goes without.
        if (!reportedNoInterstitials_)
            log().error("MobAdsNetwork on '" + object().path() +
                        "': InterstitialIds is empty; no interstitials will be shown");
        reportedNoInterstitials_ = true;
        return;
    }
    // The call without an index picks one inside the list, which is not empty at this point, so
    // the two overloads call each other once at most.
    if (id < 0 || id >= static_cast<int>(InterstitialIds.size())) {
        LoadInterstitial();
        return;
    }
    if (interstitial) interstitial->destroy();
    interstitial =
        adNetwork(*this).createInterstitial(InterstitialIds[static_cast<std::size_t>(id)]);
    registerAll(*this, *interstitial, kInterstitialHandlers);
    interstitial->load(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
    // A counter that content set outside the list starts over at 0, like one past the end.
    const int count = static_cast<int>(InterstitialIds.size());
    // With three units, -1 goes to 0, 0 to 1, and 2 back to 0; a stray 7 also gives 0. The count
    // is signed, so an empty list compares against -1 and falls through to 0, and the overload
    // with an index then reports the empty list.
    if (interstitialCounter >= -1 && interstitialCounter < count - 1)
        ++interstitialCounter;
    else
        interstitialCounter = 0;
    LoadInterstitial(interstitialCounter);
}

void MobAdsNetwork::ShowInterstitial() {
    // The advert stays in `interstitial` while it is shown; its Closed event brings the next one.
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void MobAdsNetwork::HandleInterstitialLoaded(const AdEventArgs&) {
    // A filled load ends the run of failures, so the next failure is retried without a wait.
    interstitialRetry_.failures = 0;
    log().info("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const AdEventArgs& args) {
    log().info("HandleInterstitialFailedToLoad event received with message: " + args.message);
    // The failed advert may stay in `interstitial` until a waiting retry replaces it; without its
    // handlers, it can no longer add to the failure count.
    if (interstitial) unregisterAll(*this, *interstitial, kInterstitialHandlers);
    if (retryNow(interstitialRetry_)) LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialOpened(const AdEventArgs&) {
    log().info("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed(const AdEventArgs&) {
    log().info("HandleInterstitialClosed event received");
    if (interstitial) unregisterAll(*this, *interstitial, kInterstitialHandlers);
    LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialLeftApplication(const AdEventArgs&) {
    log().info("HandleInterstitialLeftApplication event received");
}

// ---------------------------------------------------------------------------------------------
// Rewarded advert

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    // The previous advert is only dropped: the network has no destroy for rewarded adverts.
    rewardedAd = adNetwork(*this).createRewardedAd(RewardedVideoId);
    registerAll(*this, *rewardedAd, kRewardedHandlers);
    rewardedAd->load(CreateAdRequest());
}

// Rewarded adverts have no destroy to silence them, so the old one is cut off by removing its
// handlers. The load failure, show failure and close handlers do this before they create a
// successor.
void MobAdsNetwork::RemoveRewardedEvents() {
    if (rewardedAd) unregisterAll(*this, *rewardedAd, kRewardedHandlers);
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    // This Fail is run without being stored, so the callbacks and answered_ state of an earlier
    // request stay as they were.
    if (!rewardedAd) {
        runCallback(std::move(Fail), "Fail callback");
        return;
    }
    successAction = std::move(Success);
    failAction = std::move(Fail);
    // Opens the new request before show(), since an event that arrives while answered_ is still
    // true would be dropped.
    answered_ = false;
    if (rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    // Also closes the request, so a later event cannot run either of its callbacks.
    answerFail();
    log().info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::HandleRewardedAdLoaded(const AdEventArgs&) {
    rewardedRetry_.failures = 0;
    log().info("RewardedAdLoaded event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToLoad(const AdEventArgs& args) {
    RemoveRewardedEvents();
    // The reward request is not touched here: ShowRewardedAd has already answered Fail to anyone
    // who asked while no advert was loaded.
    if (retryNow(rewardedRetry_)) CreateAndLoadRewardedAd();
    log().info("RewardedAdFailedToLoad event received with message: " + args.message);
}

void MobAdsNetwork::HandleRewardedAdOpening(const AdEventArgs&) {
    log().info("RewardedAdOpening event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const AdEventArgs& args) {
    RemoveRewardedEvents();
    // The guard around the callback keeps an exception in it from skipping the load that follows.
    answerFail();
    CreateAndLoadRewardedAd();
    log().info("RewardedAdFailedToShow event received with message: " + args.message);
}

void MobAdsNetwork::OnSuccess(const AdEventArgs&) {
    answerSuccess();
}

void MobAdsNetwork::HandleRewardedAdClosed(const AdEventArgs&) {
    RemoveRewardedEvents();
    // If no reward came, the request stays open with its callbacks stored until the next
    // ShowRewardedAd replaces them.
    CreateAndLoadRewardedAd();
    log().info("RewardedAdClosed event received");
}

void MobAdsNetwork::answerFail() {
    if (answered_) return;
    // Set before the callback runs, because the callback may call ShowRewardedAd, which sets it to
    // false for a new request. Setting it afterwards would mark that new request as answered, and
    // its reward would be lost.
    answered_ = true;
    runCallback(failAction, "Fail callback");
}

void MobAdsNetwork::answerSuccess() {
    // The first answer wins: if Success has run, a later show failure finds the request closed and
    // Fail is not called.
    if (answered_) return;
    answered_ = true;
    runCallback(successAction, "Success callback");
}

void MobAdsNetwork::runCallback(std::function<void()> callback, std::string_view which) {
    // Taken by value: the callback may ask for another advert, which replaces the stored one.
    if (callback) engine().guard(*this, which, callback);
}

// ---------------------------------------------------------------------------------------------
// Store page

void MobAdsNetwork::RateUs() {
    // The device builds the link from the identifier, so this class needs no store address of its
    // own.
    engine::Device& d = device(*this);
    d.openLink(d.storePageLink(PackageName));
}

}  // namespace game
