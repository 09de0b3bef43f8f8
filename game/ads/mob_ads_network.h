// The game's one advert service: initialises the advertising network with the stored consent,
// keeps a banner, an interstitial and a rewarded advert loaded, takes the interstitial units in
// turn, and shows an interstitial or a rewarded advert when a scene asks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/script.h"
#include "engine/platform/ad_network.h"

namespace game {

/// A callback for MobAdsNetwork::ShowRewardedAd that calls `method` of `script` inside the
/// engine's guard, or nothing once the script is gone (the answer may come after its scene).
template <class S>
std::function<void()> rewardCallback(S& script, const char* name, void (S::*method)()) {
    return [self = engine::Ref<S>(&script), name, method] {
        if (S* s = self.get()) s->engine().guard(*s, name, [s, method] { (s->*method)(); });
    };
}

class MobAdsNetwork : public engine::Script {
public:
    /// Unit of the banner; default the simulated network's test banner.
    std::string BannerID = "sim-test-banner";
    /// Unit of the rewarded advert; default the simulated network's test rewarded unit.
    std::string RewardedVideoId = "sim-test-rewarded";
    /// The app's package identifier on the store; checked at start, used by RateUs. Default "":
    /// the service then takes the one the device reports (the build settings' identifier).
    std::string PackageName;
    /// Interstitial units, taken in turn; the scene sets them. Empty: no interstitials at all.
    std::vector<std::string> InterstitialIds;
    /// Index in InterstitialIds of the interstitial being loaded or shown; -1 until the
    /// initialisation completes, then 0.
    int interstitialCounter = -1;

    /// The current banner, interstitial and rewarded advert (none until initialisation).
    static inline std::shared_ptr<engine::BannerView> bannerView;
    static inline std::shared_ptr<engine::InterstitialAd> interstitial;
    static inline std::shared_ptr<engine::RewardedAd> rewardedAd;

    /// The network has reported that its initialisation is complete.
    bool initialized = false;
    /// Load a banner / an interstitial / a rewarded advert once initialisation completes.
    bool bannerUsed = true;
    bool intersitialUsed = true;
    bool rewardedAdUsed = true;

    /// The registered service; every caller goes through it.
    static inline engine::Ref<MobAdsNetwork> instance{"MobAdsNetwork.instance"};

    /// The callbacks of the latest ShowRewardedAd that found a rewarded advert; they belong to
    /// the caller and are kept until the next such request.
    std::function<void()> successAction;
    std::function<void()> failAction;

    /// The fields content sets, the state a scenario reads, the methods buttons call by name.
    static void describe(engine::ScriptType<MobAdsNetwork>& t);
    /// No instance and no adverts, as at launch.
    static void resetStatics();

    /// Asks the network to initialise with the consent stored now ("ConsentSet" is 1). Does
    /// nothing once initialised; a call while the network is still initialising asks again.
    void InitializeAds();
    /// Sets the network's mediation consent flag to the consent stored now. InitializeAds does
    /// the same before it asks; an answer given after the initialisation needs this call, or it
    /// would count for the requests only.
    void applyStoredConsent();
    /// Shows the interstitial if one is loaded; otherwise does nothing at all.
    void ShowInterstitial();
    /// Shows the rewarded advert. At most one of the callbacks runs per request, on the main
    /// thread: Fail at once (before this returns) when no rewarded advert exists or none is
    /// loaded, Success when the player earns the reward, Fail when the network cannot show it.
    /// Closing the advert early calls neither.
    ///
    /// The service cannot tell whether a callback's owner still exists, so a script's callback
    /// captures an engine::Ref to the script, not `this`, and calls through it only while
    /// `self.get()` is not null. A callback that throws (a MissingReference from `self->`) is
    /// one error line, and the service carries on.
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
    /// Shows / hides the current banner; nothing when there is none.
    void showBanner();
    void HideBanner();
    /// Opens the store's details page of PackageName.
    void RateUs();

    /// A new request: keyword "game", and "npa" = "1" unless the stored "ConsentSet" is 1.
    engine::AdRequest CreateAdRequest();

    /// How long a failed interstitial or rewarded load waits before the next try, after
    /// `failuresInARow` failures: not at all after the first (the next load goes at once),
    /// then 1 s, doubling each time up to 64 s. A filled load or the network coming back
    /// starts the count again.
    static double retryWait(int failuresInARow);
    /// Replaces the banner with a new full-width one at the top for BannerID and loads it.
    void loadBanner();
    /// Replaces the interstitial with one for InterstitialIds[id] and loads it; an id outside
    /// the list moves on to the next identifier instead.
    void LoadInterstitial(int id);
    /// Loads the next identifier, starting over at 0 after the last.
    void LoadInterstitial();
    /// Replaces the rewarded advert with a new one for RewardedVideoId and loads it.
    void CreateAndLoadRewardedAd();
    /// Unregisters the six rewarded-advert handlers from the current rewarded advert.
    void RemoveRewardedEvents();

    // Network events, each registered on one advert under its own name.
    /// Banner loaded: a log line.
    void HandleAdLoaded(const engine::AdEventArgs& args);
    /// Banner failed: a log line with the network's message; it is not asked for again.
    void HandleAdFailedToLoad(const engine::AdEventArgs& args);
    /// Banner opened / closed / the player left the app: a log line each.
    void HandleAdOpened(const engine::AdEventArgs& args);
    void HandleAdClosed(const engine::AdEventArgs& args);
    void HandleAdLeftApplication(const engine::AdEventArgs& args);
    /// Interstitial loaded: a log line.
    void HandleInterstitialLoaded(const engine::AdEventArgs& args);
    /// Interstitial failed to load: a log line, then the next identifier loads.
    void HandleInterstitialFailedToLoad(const engine::AdEventArgs& args);
    /// Interstitial opened: a log line.
    void HandleInterstitialOpened(const engine::AdEventArgs& args);
    /// Interstitial closed: a log line, then the next identifier loads.
    void HandleInterstitialClosed(const engine::AdEventArgs& args);
    /// The player left the app from the interstitial: a log line.
    void HandleInterstitialLeftApplication(const engine::AdEventArgs& args);
    /// Rewarded advert loaded: a log line.
    void HandleRewardedAdLoaded(const engine::AdEventArgs& args);
    /// Rewarded advert failed to load: a new one for the same unit loads, and a log line.
    void HandleRewardedAdFailedToLoad(const engine::AdEventArgs& args);
    /// Rewarded advert opening: a log line.
    void HandleRewardedAdOpening(const engine::AdEventArgs& args);
    /// Rewarded advert could not be shown: Fail, a new advert loads, and a log line.
    void HandleRewardedAdFailedToShow(const engine::AdEventArgs& args);
    /// Rewarded advert closed: a new one loads (a reward reported after this reaches nobody).
    void HandleRewardedAdClosed(const engine::AdEventArgs& args);
    /// The player earned the reward: Success.
    void OnSuccess(const engine::AdEventArgs& args);

protected:
    void onAwake() override;
    void onStart() override;
    void onFrame() override;

private:
    // Failed loads of one kind of advert in a row, and when the waiting retry is due.
    struct Retry {
        int failures = 0;
        double dueAt = -1;  // unscaled seconds; negative: no retry waiting
    };
    /// After a failed load: whether to load again now (otherwise the retry waits its turn).
    bool retryNow(Retry& retry);
    /// Runs a waiting retry now (when `force`, or once it is due).
    void runRetries(bool force);

    Retry interstitialRetry_;
    Retry rewardedRetry_;
    bool wasOnline_ = true;
    /// The network's initialisation callback (it may run more than once, see InitializeAds).
    void initializationComplete();
    /// Runs a caller's callback inside the engine's guard; an empty one is nothing.
    void runCallback(std::function<void()> callback, std::string_view which);
    /// The stored request's Fail / Success, unless that request has had its callback already.
    void answerFail();
    void answerSuccess();

    bool answered_ = true;                  // the stored request has had its one callback
    bool reportedNoInterstitials_ = false;  // the empty-list error was written
};

}  // namespace game
