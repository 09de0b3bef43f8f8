// The advertising network of the desktop build and the tests: it initialises after a delay, fills
// loads after a latency when the device is online and fill is on, keeps the advert being shown
// "on screen" for the presentation layer until it is closed, and records every request.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/platform/ad_network.h"
#include "engine/platform/device.h"

namespace engine {

struct SimulatedAdConfig {
    /// Seconds of unscaled time from the first initialise to its completion.
    double initDelay = 0.5;
    /// Seconds of unscaled time a load takes, whether it fills or fails.
    double latency = 0.5;
    /// Whether loads fill (when the device is online and the unit is known).
    bool fill = true;
    /// Seconds a rewarded advert or video counts down before it grants the reward.
    double rewardedLength = 5;
    /// The test units this network serves; a load for any other unit fails. Empty: any unit.
    std::vector<std::string> units;
    /// A loaded banner appears without being asked to show, as mobile networks do.
    bool bannerShowsWhenLoaded = true;
    /// What a rewarded advert grants.
    AdReward reward{"reward", 1};
};

/// The full-screen advert being shown: the presentation layer draws it as a card.
struct OnScreenAdvert {
    AdKind kind = AdKind::Interstitial;
    AdId ad = 0;
    std::string unitId;
    double timeLeft = 0;         ///< seconds of the rewarded countdown left (0 for interstitials)
    bool rewardGranted = false;  ///< the countdown ended and the reward was reported
};

/// The banner being shown.
struct OnScreenBanner {
    AdId ad = 0;
    std::string unitId;
    AdSize size = AdSize::AdaptiveFullWidth;
    AdPosition position = AdPosition::Top;
};

/// One load asked of the network.
struct AdRequestRecord {
    AdKind kind = AdKind::Banner;
    AdId ad = 0;
    std::string unitId;
    AdRequest request;
    double time = 0;  ///< unscaled seconds when it was asked
};

/// Its events are raised on a worker thread of its own and reach the game through the engine's
/// main-thread queue. Timing follows the engine's unscaled clock, not the wall clock, so headless
/// runs repeat exactly: each frame (AdNetwork's input stage) the main thread hands the worker the
/// frame's time and the device's reachability whenever something is due, and waits until the
/// worker has raised everything due by then. Those events run at the start of the next frame.
/// Operations and the state queries are for the main thread.
/// It never raises "left application" (its cards have no links) and raises no banner events but
/// loaded and failed to load (nobody taps a simulated banner).
class SimulatedAdNetwork : public AdNetworkBackend {
public:
    /// `reachability` is asked on the main thread (normally Device::reachability).
    SimulatedAdNetwork(SimulatedAdConfig config, std::function<Reachability()> reachability);
    ~SimulatedAdNetwork() override;

    // AdNetworkBackend
    void attach(AdEventSink& sink, const Clock& clock) override;
    void initialize(std::uint64_t request) override;
    void setMediationConsent(bool consent) override;
    void setPauseOnBackground(bool pause) override;
    void create(AdId ad, AdKind kind, const std::string& unitId, AdSize size,
                AdPosition position) override;
    void load(AdId ad, const std::string& unitId, const AdRequest& request) override;
    void show(AdId ad) override;
    void hide(AdId ad) override;
    void destroy(AdId ad) override;
    void forget(AdId ad) override;
    void frame() override;

    // Settings the scenario driver changes while playing.
    void setFill(bool fill);
    /// Seconds of unscaled time; applies to loads asked from now on.
    void setLatency(double seconds);
    void setInitDelay(double seconds);
    void setRewardedLength(double seconds);
    SimulatedAdConfig config() const;

    // The advert on screen, for the presentation layer and the scenario driver.
    std::optional<OnScreenAdvert> onScreen() const;
    std::optional<OnScreenBanner> bannerOnScreen() const;
    /// The card's close button: closes the advert; a rewarded one grants nothing unless its
    /// countdown has ended. False when no advert is on screen.
    bool closeAdvert();
    /// Plays the advert to its end: a rewarded one reports the reward, then closes. False when
    /// no advert is on screen.
    bool watchAdvertToEnd();

    // What the game asked, for tests.
    std::vector<AdRequestRecord> requests() const;
    /// Loads asked for adverts of that kind.
    int requestCount(AdKind kind) const;
    int initializeCalls() const;
    bool initialized() const;
    bool mediationConsent() const;
    bool pauseOnBackground() const;
    /// The thread the events are raised on.
    std::thread::id workerThread() const { return worker_.get_id(); }

private:
    enum class Step { InitDone, LoadDone, Raise, CountdownEnd };
    struct Action {
        Step step;
        AdId ad = 0;
        std::uint64_t token = 0;  // InitDone: the request; LoadDone/CountdownEnd: the attempt
        AdEventArgs args;
    };
    // What the latest load of an advert came to. Showing is kept apart (showing_): a load asked
    // while the advert is on screen fills the next showing, and the close of the one on screen
    // leaves that load alone.
    enum class State { Created, Loading, Loaded, Failed, Used };
    struct Advert {
        AdKind kind;
        std::string unitId;
        AdSize size;
        AdPosition position;
        State state = State::Created;
        std::uint64_t attempt = 0;  // the latest load
        bool bannerShown = false;   // show() was asked
        bool bannerHidden = false;  // hide() was asked after it
        bool forgotten = false;     // its handle is gone; it goes when it leaves the screen
    };
    struct Showing {
        AdId ad;
        std::uint64_t attempt;  // this showing, apart from any load of the same advert
        double rewardAt;        // unscaled time the countdown ends (rewarded kinds)
        bool granted = false;
    };
    struct Outgoing {
        bool init;
        std::uint64_t request;
        AdId ad;
        AdEventArgs args;
    };

    double now() const;
    void schedule(double due, Action action);  // caller holds mutex_
    void raiseSoon(AdId ad, AdEvent event, std::string message = {});
    // Takes the advert off the screen: its close is raised, with the reward first when `grant`
    // and it has not been granted yet. Caller holds mutex_ and has checked showing_.
    void endShowing(bool grant);
    void process(double now, Reachability reach, std::vector<Outgoing>& out);
    void run();
    void deliver(std::vector<Outgoing>& out);  // without mutex_ held
    static bool rewardedKind(AdKind k) { return k == AdKind::Rewarded || k == AdKind::Video; }

    std::function<Reachability()> reachability_;
    const Clock* clock_ = nullptr;
    AdEventSink* sink_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    SimulatedAdConfig config_;
    std::map<std::pair<double, std::uint64_t>, Action> actions_;  // by due time, then order
    std::uint64_t sequence_ = 0;
    std::unordered_map<AdId, Advert> adverts_;
    std::optional<Showing> showing_;
    std::vector<AdRequestRecord> requests_;
    std::optional<double> initDoneAt_;
    bool initialized_ = false;
    int initializeCalls_ = 0;
    bool consent_ = false;
    bool pauseOnBackground_ = false;
    // The hand-over between the frame and the worker.
    double syncNow_ = 0;
    Reachability syncReach_ = Reachability::None;
    std::uint64_t syncWanted_ = 0;
    std::uint64_t syncDone_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
