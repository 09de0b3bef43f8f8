/*
 * Passes calls made on adverts to a pluggable backend and brings the backend's reports back as
 * handler calls. A report enters through the sink, is posted to the main thread's queue with a
 * weak reference to the shared core, and during the drain is matched by number to a waiting
 * callback or a handle. The core owns the backend and the shared video; other handles belong to
 * their callers and are only listed in the core. A handle's flags change both on requests and on
 * delivered events, so they show what the main thread has seen so far, not what the backend is
 * doing.
 */
#include "engine/platform/ad_network.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

const char* adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Video:
            return "video";
    }
    return "?";
}

std::optional<AdKind> adKindFromName(std::string_view name) {
    // Comparing through adKindName keeps both directions in step. The match is exact, so "Banner"
    // with a capital gives nothing. A new kind has to be added to this list as well as to the
    // switch.
    for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::Video})
        if (name == adKindName(k)) return k;
    return std::nullopt;
}

const char* adEventName(AdEvent event) {
    switch (event) {
        case AdEvent::Loaded:
            return "loaded";
        case AdEvent::FailedToLoad:
            return "failed to load";
        case AdEvent::Opened:
            return "opened";
        case AdEvent::FailedToShow:
            return "failed to show";
        case AdEvent::Rewarded:
            return "reward earned";
        case AdEvent::Closed:
            return "closed";
        case AdEvent::LeftApplication:
            return "left application";
    }
    return "?";
}

AdRequest& AdRequest::addKeyword(std::string keyword) {
    keywords.push_back(std::move(keyword));
    return *this;
}

AdRequest& AdRequest::addExtra(std::string key, std::string value) {
    extras[std::move(key)] = std::move(value);
    return *this;
}

namespace detail {

// What the handles and the module share. Handles hold it weakly, so a handle kept in a static
// after its engine has gone does nothing instead of reaching a dead network.
struct AdNetworkCore final : AdEventSink, std::enable_shared_from_this<AdNetworkCore> {
    AdNetworkCore(Engine& e, std::unique_ptr<AdNetworkBackend> b)
        : engine(e), queue(e.mainThread()), backend(std::move(b)) {}

    Engine& engine;
    MainThreadQueue& queue;
    // May be null, so each use tests it first; AdNetwork's destructor also empties it while the
    // core still exists.
    std::unique_ptr<AdNetworkBackend> backend;
    // Weak, so that being listed doesn't keep a handle alive; the handle's destructor removes its
    // entry.
    std::unordered_map<AdId, std::weak_ptr<AdHandle>> handles;
    std::map<std::uint64_t, std::function<void()>> pendingInit;
    std::uint64_t nextInit = 1;
    AdId nextAd = 1;
    std::shared_ptr<RewardBasedVideo> video;

    // Any thread: only the queue is touched here.
    void initialized(std::uint64_t request) override {
        queue.post([weak = weak_from_this(), request] {
            if (auto core = weak.lock()) core->completeInit(request);
        });
    }
    void raise(AdId ad, AdEventArgs args) override {
        // The job owns its copy of the arguments, since it runs after the reporting call may have
        // returned.
        queue.post([weak = weak_from_this(), ad, args = std::move(args)] {
            if (auto core = weak.lock()) core->deliver(ad, args);
        });
    }

    // Main thread, from the drain.
    void completeInit(std::uint64_t request) {
        auto it = pendingInit.find(request);
        if (it == pendingInit.end()) return;
        auto done = std::move(it->second);
        // Removed before it runs, so a second report of the same request finds nothing and the
        // callback can't run twice.
        pendingInit.erase(it);
        // An empty callback is allowed; calling it would throw std::bad_function_call.
        if (!done) return;
        try {
            done();
        } catch (const std::exception& e) {
            engine.log().error(std::string("ad network: the initialisation callback failed: ") +
                               e.what());
        } catch (...) {
            engine.log().error("ad network: the initialisation callback failed");
        }
    }
    void deliver(AdId ad, const AdEventArgs& args) {
        auto it = handles.find(ad);
        if (it == handles.end()) return;
        // Held for the whole delivery: a handler may drop the service's last reference.
        std::shared_ptr<AdHandle> handle = it->second.lock();
        // Events can still be queued when a handle is dropped or destroyed. They end here, so
        // after a destroy not even a closed event reaches the handlers.
        if (!handle || handle->destroyed_) return;
        handle->deliver(args, engine.log());
    }

    // Takes ownership of `raw`, lists it under its number and announces it to the backend. The
    // handle exists even without a backend; its requests then do nothing.
    template <class H>
    std::shared_ptr<H> adopt(H* raw, AdKind kind, const std::string& unitId, AdSize size,
                             AdPosition position) {
        std::shared_ptr<H> h(raw);
        handles[h->id()] = h;
        if (backend) backend->create(h->id(), kind, unitId, size, position);
        return h;
    }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Handles

AdHandle::AdHandle(std::weak_ptr<detail::AdNetworkCore> core, AdKind kind, AdId id,
                   std::string unitId)
    : core_(std::move(core)), kind_(kind), id_(id), unitId_(std::move(unitId)) {}

AdHandle::~AdHandle() {
    if (auto core = core_.lock()) {
        core->handles.erase(id_);
        if (core->backend) core->backend->forget(id_);
    }
}

// The owner is remembered as index and generation, not as a pointer, so a later check can tell
// that it has been destroyed without touching it.
void AdHandle::on(AdEvent event, const Trackable& owner, std::string name, AdHandler handler) {
    handlers_.push_back({event, owner.handleIndex(), owner.handleGeneration(), std::move(name),
                         std::move(handler)});
}

bool AdHandle::off(AdEvent event, const Trackable& owner, std::string_view name) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (it->event == event && it->ownerIndex == owner.handleIndex() &&
            it->ownerGeneration == owner.handleGeneration() && it->name == name) {
            // A reverse iterator's base lies one past its element, hence the step. With three
            // registrations and a match on the last, `it.base()` is index 3 and
            // `std::next(it).base()` is index 2, the one to erase.
            handlers_.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

// Registrations of destroyed owners still count until the next delivery clears them out.
std::size_t AdHandle::handlerCount(AdEvent event) const {
    return static_cast<std::size_t>(std::count_if(
        handlers_.begin(), handlers_.end(), [event](const auto& r) { return r.event == event; }));
}

void AdHandle::requestLoad(const AdRequest& request) {
    auto core = core_.lock();
    if (!core || destroyed_ || !core->backend) return;
    // An earlier fill stops counting as soon as a new load is asked for; only the next loaded
    // event sets the flag again.
    loaded_ = false;
    core->backend->load(id_, unitId_, request);
}

void AdHandle::requestLoad(const AdRequest& request, const std::string& unitId) {
    if (destroyed_) return;
    // Stored before the core and backend are checked, so unitId() changes even when no load can be
    // passed on.
    unitId_ = unitId;
    requestLoad(request);
}

void AdHandle::requestShow() {
    auto core = core_.lock();
    if (!core || destroyed_ || !core->backend) return;
    // Shown, a full-screen advert is used up; the service loads another.
    if (kind_ != AdKind::Banner) loaded_ = false;
    core->backend->show(id_);
}

void AdHandle::requestHide() {
    auto core = core_.lock();
    if (!core || destroyed_ || !core->backend) return;
    core->backend->hide(id_);
}

void AdHandle::requestDestroy() {
    auto core = core_.lock();
    if (!core || destroyed_ || !core->backend) return;
    // Set before the backend is told; a second call returns at the check above, so the backend
    // hears of it once.
    destroyed_ = true;
    loaded_ = false;
    core->backend->destroy(id_);
}

void AdHandle::deliver(const AdEventArgs& args, Log& log) {
    // A close or a failure to show belongs to the showing, which used the advert up when it was
    // asked for; a load asked meanwhile may already have filled the next one.
    if (args.event == AdEvent::Loaded) loaded_ = true;
    if (args.event == AdEvent::FailedToLoad) loaded_ = false;
    // Like a multicast delegate: the handlers registered when the event arrived all run, even
    // if one of them unregisters another meanwhile.
    std::vector<Registration> due;
    // Works on copies, because a handler that calls on() or off() changes `handlers_` and would
    // invalidate a loop over it. A handler added during delivery first runs at the next event.
    for (const Registration& r : handlers_)
        if (r.event == args.event) due.push_back(r);
    for (const Registration& r : due) {
        // Checked just before each call, since an earlier handler in this pass may have destroyed
        // the owner.
        if (!Trackable::alive(r.ownerIndex, r.ownerGeneration)) continue;
        try {
            r.handler(args);
        } catch (const std::exception& e) {
            log.error(std::string("ad network: handler '") + r.name + "' of the " +
                      adKindName(kind_) + " event '" + adEventName(args.event) +
                      "' failed: " + e.what());
        } catch (...) {
            log.error(std::string("ad network: handler '") + r.name + "' of the " +
                      adKindName(kind_) + " event '" + adEventName(args.event) + "' failed");
        }
    }
    // Clears dead owners' registrations for every event, not just this one, and only after the
    // handlers have run.
    std::erase_if(handlers_, [](const Registration& r) {
        return !Trackable::alive(r.ownerIndex, r.ownerGeneration);
    });
}

// ---------------------------------------------------------------------------------------------
// The module

AdNetwork::AdNetwork(Engine& engine, std::unique_ptr<AdNetworkBackend> backend)
    : Module(engine), core_(std::make_shared<detail::AdNetworkCore>(engine, std::move(backend))) {
    // Attached only once make_shared has returned: the sink's methods use weak_from_this, which is
    // empty until a shared_ptr owns the core.
    if (core_->backend) core_->backend->attach(*core_, engine.clock());
}

AdNetwork::~AdNetwork() {
    // The backend goes first: its worker may still be reporting to the core.
    core_->video.reset();
    // The video was released before this so that its destructor can still tell the backend to
    // forget it.
    core_->backend.reset();
}

void AdNetwork::initialize(std::function<void()> onComplete) {
    if (!core_->backend) return;
    const std::uint64_t request = core_->nextInit++;
    // Two calls in a row get requests 1 and 2; if 2 is answered first, its own callback runs and 1
    // goes on waiting.
    core_->pendingInit.emplace(request, std::move(onComplete));
    core_->backend->initialize(request);
}

void AdNetwork::setMediationConsent(bool consent) {
    if (core_->backend) core_->backend->setMediationConsent(consent);
}

void AdNetwork::setPauseOnBackground(bool pause) {
    if (core_->backend) core_->backend->setPauseOnBackground(pause);
}

std::shared_ptr<BannerView> AdNetwork::createBanner(const std::string& unitId, AdSize size,
                                                    AdPosition position) {
    return core_->adopt(new BannerView(core_, core_->nextAd++, unitId, size, position),
                        AdKind::Banner, unitId, size, position);
}

std::shared_ptr<InterstitialAd> AdNetwork::createInterstitial(const std::string& unitId) {
    // Size and position only fill the arguments here, as they matter to banners alone.
    return core_->adopt(new InterstitialAd(core_, AdKind::Interstitial, core_->nextAd++, unitId),
                        AdKind::Interstitial, unitId, AdSize::AdaptiveFullWidth, AdPosition::Top);
}

std::shared_ptr<RewardedAd> AdNetwork::createRewardedAd(const std::string& unitId) {
    return core_->adopt(new RewardedAd(core_, AdKind::Rewarded, core_->nextAd++, unitId),
                        AdKind::Rewarded, unitId, AdSize::AdaptiveFullWidth, AdPosition::Top);
}

// Made on the first call. The core holds a strong reference, so the object and its handlers
// outlast callers that drop theirs.
std::shared_ptr<RewardBasedVideo> AdNetwork::rewardBasedVideo() {
    if (!core_->video)
        core_->video = core_->adopt(new RewardBasedVideo(core_, AdKind::Video, core_->nextAd++, ""),
                                    AdKind::Video, "", AdSize::AdaptiveFullWidth, AdPosition::Top);
    return core_->video;
}

AdNetworkBackend& AdNetwork::backend() {
    // backendAs comes through here too, so its null means a backend of another type, while having
    // none throws.
    if (!core_->backend) throw std::logic_error("the ad network has no backend");
    return *core_->backend;
}

void AdNetwork::readInput() {
    // Events the backend raises during this call still go through the queue.
    if (core_->backend) core_->backend->frame();
}

}  // namespace engine
