// The advertising network as the game's ad scripts use it: initialisation with a completion
// callback, the mediation consent flag, requests with keywords and extras, banners,
// interstitials, rewarded adverts and the older shared rewarded-video object, and their events.
// Whatever thread a network raises its events on, they reach the handlers on the main thread,
// when the frame loop drains engine.mainThread().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/module.h"
#include "engine/core/ref.h"

namespace engine {

/// Names one advert for the network; unique for the life of an AdNetwork.
using AdId = std::uint64_t;

enum class AdKind {
    Banner,
    Interstitial,
    Rewarded,
    Video,  ///< the older shared rewarded-video object
};
/// "banner", "interstitial", "rewarded", "video".
const char* adKindName(AdKind kind);
/// The kind adKindName gives that name, or nothing.
std::optional<AdKind> adKindFromName(std::string_view name);

/// Banner sizes the game uses.
enum class AdSize {
    AdaptiveFullWidth,  ///< the full width of the screen, its height adapted to the screen
};
/// Where a banner is anchored.
enum class AdPosition {
    Top,
};

enum class AdEvent {
    Loaded,
    FailedToLoad,  ///< carries the network's error text
    Opened,        ///< opened (banner, interstitial) or opening (rewarded)
    FailedToShow,  ///< carries the network's error text
    Rewarded,      ///< the player earned the reward
    Closed,
    LeftApplication,
};
/// "loaded", "failed to load", "opened", ...
const char* adEventName(AdEvent event);

/// What an advert load asks for.
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;

    /// Adds a keyword ("game"); returns the request for chaining.
    AdRequest& addKeyword(std::string keyword);
    /// Adds or replaces an extra key/value pair ("npa" = "1").
    AdRequest& addExtra(std::string key, std::string value);
    bool operator==(const AdRequest&) const = default;
};

/// What a rewarded advert grants.
struct AdReward {
    std::string type;
    double amount = 0;
};

/// What a handler is told of an event.
struct AdEventArgs {
    AdEvent event = AdEvent::Loaded;
    std::string message;  ///< the network's error text (failed to load, failed to show)
    AdReward reward;      ///< what was earned (rewarded)
};
/// A handler of advert events; runs on the main thread.
using AdHandler = std::function<void(const AdEventArgs&)>;

class AdNetwork;
namespace detail {
struct AdNetworkCore;
}

/// One advert: the handlers of its events and its state as the main thread sees it. Handles are
/// made by AdNetwork and used on the main thread only; dropping the last reference forgets the
/// advert (its later events reach nobody). After the AdNetwork is gone every call does nothing.
class AdHandle {
public:
    virtual ~AdHandle();
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    AdKind kind() const { return kind_; }
    AdId id() const { return id_; }
    /// The unit identifier it was made for (the shared video: the one of its latest load).
    const std::string& unitId() const { return unitId_; }

    /// Registers `handler` for `event` under the name `name` of `owner` (the script that
    /// registers it). The same name may be registered more than once; every registration then
    /// runs once per event. Handlers whose owner has been destroyed are skipped and dropped.
    void on(AdEvent event, const Trackable& owner, std::string name, AdHandler handler);
    /// Removes the latest registration of `name` by `owner` for `event`; false when none.
    bool off(AdEvent event, const Trackable& owner, std::string_view name);
    /// Registrations for the event, of every owner.
    std::size_t handlerCount(AdEvent event) const;

protected:
    AdHandle(std::weak_ptr<detail::AdNetworkCore> core, AdKind kind, AdId id, std::string unitId);
    void requestLoad(const AdRequest& request);
    /// Loads for another unit from now on (the shared video).
    void requestLoad(const AdRequest& request, const std::string& unitId);
    void requestShow();
    void requestHide();
    void requestDestroy();

    bool loaded_ = false;     // a loaded event arrived and it has not been shown since
    bool destroyed_ = false;  // destroy() was called: nothing more happens to it

private:
    friend struct detail::AdNetworkCore;
    struct Registration {
        AdEvent event;
        std::uint32_t ownerIndex;
        std::uint32_t ownerGeneration;
        std::string name;
        AdHandler handler;
    };
    void deliver(const AdEventArgs& args, Log& log);

    std::weak_ptr<detail::AdNetworkCore> core_;
    AdKind kind_;
    AdId id_;
    std::string unitId_;
    std::vector<Registration> handlers_;
};

/// A banner: created for a unit, a size and a position; loaded, shown, hidden, destroyed.
class BannerView final : public AdHandle {
public:
    void load(const AdRequest& request) { requestLoad(request); }
    void show() { requestShow(); }
    void hide() { requestHide(); }
    void destroy() { requestDestroy(); }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

private:
    friend class AdNetwork;
    BannerView(std::weak_ptr<detail::AdNetworkCore> core, AdId id, std::string unitId, AdSize size,
               AdPosition position)
        : AdHandle(std::move(core), AdKind::Banner, id, std::move(unitId)),
          size_(size),
          position_(position) {}
    AdSize size_;
    AdPosition position_;
};

/// A full-screen advert shown between scenes.
class InterstitialAd final : public AdHandle {
public:
    void load(const AdRequest& request) { requestLoad(request); }
    /// A loaded event has arrived and the advert has not been shown since.
    bool isLoaded() const { return loaded_ && !destroyed_; }
    void show() { requestShow(); }
    void destroy() { requestDestroy(); }

private:
    friend class AdNetwork;
    using AdHandle::AdHandle;
};

/// A rewarded advert (the network offers no destroy for it).
class RewardedAd final : public AdHandle {
public:
    void load(const AdRequest& request) { requestLoad(request); }
    bool isLoaded() const { return loaded_; }
    void show() { requestShow(); }

private:
    friend class AdNetwork;
    using AdHandle::AdHandle;
};

/// The older rewarded-video facility: one object for the whole process, loaded per unit.
class RewardBasedVideo final : public AdHandle {
public:
    void load(const AdRequest& request, const std::string& unitId) { requestLoad(request, unitId); }
    bool isLoaded() const { return loaded_; }
    void show() { requestShow(); }

private:
    friend class AdNetwork;
    using AdHandle::AdHandle;
};

/// Where a network reports to. Safe from any thread; what it reports reaches the main thread at
/// the next drain of engine.mainThread().
class AdEventSink {
public:
    virtual ~AdEventSink() = default;
    /// The initialisation asked for as `request` has completed.
    virtual void initialized(std::uint64_t request) = 0;
    /// An event of the advert `ad`.
    virtual void raise(AdId ad, AdEventArgs args) = 0;
};

/// A network implementation (the simulated network, a mobile SDK's bridge). AdNetwork calls it
/// on the main thread; it reports through the sink from any thread.
class AdNetworkBackend {
public:
    virtual ~AdNetworkBackend() = default;
    /// Called once, before anything else.
    virtual void attach(AdEventSink& sink, const Clock& clock) = 0;
    /// Starts initialising; report `request` to the sink when done (each request once).
    virtual void initialize(std::uint64_t request) = 0;
    /// The process-wide consent flag passed on to the one mediation partner.
    virtual void setMediationConsent(bool consent) = 0;
    virtual void setPauseOnBackground(bool pause) = 0;
    /// A new advert of that kind (size and position matter to banners only).
    virtual void create(AdId ad, AdKind kind, const std::string& unitId, AdSize size,
                        AdPosition position) = 0;
    virtual void load(AdId ad, const std::string& unitId, const AdRequest& request) = 0;
    virtual void show(AdId ad) = 0;
    /// Banners only.
    virtual void hide(AdId ad) = 0;
    virtual void destroy(AdId ad) = 0;
    /// The advert's handle is gone: nothing will ask about it again.
    virtual void forget(AdId /*ad*/) {}
    /// Once per frame on the main thread, in the input stage.
    virtual void frame() {}
};

/// The engine service: engine().module<AdNetwork>(). Main thread only.
class AdNetwork : public Module {
public:
    /// Takes the network implementation (the simulated one on the desktop).
    AdNetwork(Engine& engine, std::unique_ptr<AdNetworkBackend> backend);
    ~AdNetwork() override;

    /// Asks the network to initialise; `onComplete` runs on the main thread when it has. Every
    /// call is answered on its own, also calls made while an earlier one is still running.
    void initialize(std::function<void()> onComplete);
    /// The process-wide consent flag for the mediation partner network.
    void setMediationConsent(bool consent);
    /// The network's pause-on-background option.
    void setPauseOnBackground(bool pause);

    /// A new banner for the unit, of that size, anchored there; not loaded yet.
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                             AdPosition position);
    /// A new interstitial for the unit; not loaded yet.
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId);
    /// A new rewarded advert for the unit; not loaded yet.
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId);
    /// The one shared rewarded-video object (the same on every call).
    std::shared_ptr<RewardBasedVideo> rewardBasedVideo();

    /// The network implementation; throws std::logic_error when there is none.
    AdNetworkBackend& backend();
    /// The backend as its own type (the simulated network for the presentation layer and the
    /// scenario driver), or null.
    template <class B>
    B* backendAs() {
        return dynamic_cast<B*>(&backend());
    }

    void readInput() override;

private:
    std::shared_ptr<detail::AdNetworkCore> core_;
};

}  // namespace engine
