/*
 * Plays an advert network inside the process, with loads, showings and rewards that take time on
 * the game's unscaled clock. Operations change the adverts and queue timed actions; frame() checks
 * whether one is due, hands the time and reachability to a worker thread and waits while it
 * processes the actions and delivers their events to the sink. One mutex guards adverts, queue and
 * hand-over counters, and it is released during delivery. attach() must come first, as frame()
 * does nothing without a clock. Built with TRUCKYARD_SINGLE_THREAD, frame() does the worker's part
 * itself.
 */
#include "engine/platform/simulated_ads/simulated_ad_network.h"

#include <algorithm>

namespace engine {

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdConfig config,
                                       std::function<Reachability()> reachability)
    : reachability_(std::move(reachability)), config_(std::move(config)) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        // Set under the mutex, so the worker cannot test its condition, miss the change and then
        // sleep through the notification. The join has to finish before the members the worker
        // uses are destroyed.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SimulatedAdNetwork::attach(AdEventSink& sink, const Clock& clock) {
    sink_ = &sink;
    clock_ = &clock;
#ifndef TRUCKYARD_SINGLE_THREAD
    // Starts after both pointers are stored, so the worker finds them set. A second attach() swaps
    // the pointers and keeps the running thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
#endif
}

double SimulatedAdNetwork::now() const {
    // Before attach() time stands at 0, so a load asked then with a latency of 0.5 falls due when
    // the clock reads 0.5.
    return clock_ ? clock_->unscaledTime() : 0.0;
}

// The caller holds the mutex. The queue is ordered by due time, then by sequence number, which
// makes every key unique and keeps actions with the same due time in the order they were
// scheduled.
void SimulatedAdNetwork::schedule(double due, Action action) {
    actions_.emplace(std::make_pair(due, ++sequence_), std::move(action));
}

// Queues the event instead of calling the sink, because callers hold the mutex; it goes out with
// the next frame(). The reward is the one configured at this moment.
void SimulatedAdNetwork::raiseSoon(AdId ad, AdEvent event, std::string message) {
    Action a{Step::Raise, ad, 0, {}};
    a.args.event = event;
    a.args.message = std::move(message);
    if (event == AdEvent::Rewarded) a.args.reward = config_.reward;
    schedule(now(), std::move(a));
}

// ---------------------------------------------------------------------------------------------
// Operations (main thread)

void SimulatedAdNetwork::initialize(std::uint64_t request) {
    std::lock_guard lock(mutex_);
    ++initializeCalls_;
    // The network initialises once; every caller hears about it when that is done.
    if (!initDoneAt_) initDoneAt_ = now() + config_.initDelay;
    // Callers share the moment fixed by the first call: with a delay of 2, calls at 1.0 and 2.5
    // are both answered at 3.0. Once initialized, a call is answered by the next frame().
    schedule(initialized_ ? now() : *initDoneAt_, Action{Step::InitDone, 0, request, {}});
}

void SimulatedAdNetwork::setMediationConsent(bool consent) {
    std::lock_guard lock(mutex_);
    consent_ = consent;
}

void SimulatedAdNetwork::setPauseOnBackground(bool pause) {
    std::lock_guard lock(mutex_);
    pauseOnBackground_ = pause;
}

void SimulatedAdNetwork::create(AdId ad, AdKind kind, const std::string& unitId, AdSize size,
                                AdPosition position) {
    std::lock_guard lock(mutex_);
    // Assignment replaces an advert already kept under this id as a whole, its state and flags
    // included.
    adverts_[ad] = Advert{kind, unitId, size, position};
}

void SimulatedAdNetwork::load(AdId ad, const std::string& unitId, const AdRequest& request) {
    std::lock_guard lock(mutex_);
    auto it = adverts_.find(ad);
    if (it == adverts_.end()) return;
    Advert& a = it->second;
    a.unitId = unitId;
    a.state = State::Loading;
    // The new number makes an earlier load's pending action stale. With a latency of 0.5, loads at
    // 1.0 and 1.2 queue actions for 1.5 and 1.7; process() drops the first and acts on the second.
    a.attempt = ++sequence_;
    requests_.push_back({a.kind, ad, unitId, request, now()});
    schedule(now() + config_.latency, Action{Step::LoadDone, ad, a.attempt, {}});
}

void SimulatedAdNetwork::show(AdId ad) {
    std::lock_guard lock(mutex_);
    auto it = adverts_.find(ad);
    if (it == adverts_.end()) return;
    Advert& a = it->second;
    // A banner's show only sets flags and raises no event. bannerOnScreen() combines them with the
    // load state, so showing may come before the load is done.
    if (a.kind == AdKind::Banner) {
        a.bannerShown = true;
        a.bannerHidden = false;
        return;
    }
    // A failure to show belongs to this attempt only: the advert's load stays as it is.
    if (a.state != State::Loaded) {
        raiseSoon(ad, AdEvent::FailedToShow, "simulated network: the advert is not loaded");
        return;
    }
    if (showing_) {
        raiseSoon(ad, AdEvent::FailedToShow, "simulated network: another advert is on screen");
        return;
    }
    // One load serves one showing. The showing is tracked apart in showing_, so this advert can
    // load again while it is still on screen.
    a.state = State::Used;
    // The attempt number ties the countdown to this showing, so one left over from an advert
    // closed early cannot reward a later showing. Shown at 10.0 with a length of 5, the reward
    // falls due at 15.0.
    showing_ = Showing{ad, ++sequence_, now() + config_.rewardedLength};
    // Queued before the countdown, so Opened goes out first even when the rewarded length is 0.
    raiseSoon(ad, AdEvent::Opened);
    if (rewardedKind(a.kind))
        schedule(showing_->rewardAt, Action{Step::CountdownEnd, ad, showing_->attempt, {}});
}

void SimulatedAdNetwork::hide(AdId ad) {
    std::lock_guard lock(mutex_);
    auto it = adverts_.find(ad);
    if (it != adverts_.end() && it->second.kind == AdKind::Banner) it->second.bannerHidden = true;
}

void SimulatedAdNetwork::destroy(AdId ad) {
    std::lock_guard lock(mutex_);
    // The showing ends without a Closed or Rewarded event of its own. Events already queued for
    // the advert still go out, but a pending load or countdown is dropped in process().
    if (showing_ && showing_->ad == ad) showing_.reset();
    adverts_.erase(ad);
}

void SimulatedAdNetwork::forget(AdId ad) {
    std::lock_guard lock(mutex_);
    // The advert on screen stays until it is closed, even if the game let go of it.
    if (showing_ && showing_->ad == ad) {
        // endShowing() erases the advert once it is closed; until then its kind is still needed to
        // decide on the reward.
        if (auto it = adverts_.find(ad); it != adverts_.end()) it->second.forgotten = true;
        return;
    }
    adverts_.erase(ad);
}

// The caller holds the mutex and has checked that an advert is showing. Rewarded is queued before
// Closed, and equal due times keep that order.
void SimulatedAdNetwork::endShowing(bool grant) {
    const AdId ad = showing_->ad;
    auto it = adverts_.find(ad);
    const bool rewarded = it != adverts_.end() && rewardedKind(it->second.kind);
    // The granted mark prevents a second reward when the countdown has already given one.
    if (rewarded && grant && !showing_->granted) {
        showing_->granted = true;
        raiseSoon(ad, AdEvent::Rewarded);
    }
    // The close is the showing's own: a load asked meanwhile goes on and fills the next one.
    showing_.reset();
    raiseSoon(ad, AdEvent::Closed);
    // The queued events carry the id themselves, so the advert can go before they are delivered.
    // The iterator is still valid, as raiseSoon() touches only the queue.
    if (it != adverts_.end() && it->second.forgotten) adverts_.erase(it);
}

// With a rewarded advert opened at 10.0 and a length of 5, closing at 12.0 raises just Closed,
// while closing at 15.0 raises Rewarded first unless it was already granted.
bool SimulatedAdNetwork::closeAdvert() {
    std::lock_guard lock(mutex_);
    if (!showing_) return false;
    // The countdown may have run out on the clock before the worker got to it.
    endShowing(now() + Clock::kEpsilon >= showing_->rewardAt);
    return true;
}

bool SimulatedAdNetwork::watchAdvertToEnd() {
    std::lock_guard lock(mutex_);
    if (!showing_) return false;
    // Grants the reward whatever the clock says, so the countdown need not be waited for.
    endShowing(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settings and queries (main thread)

void SimulatedAdNetwork::setFill(bool fill) {
    std::lock_guard lock(mutex_);
    config_.fill = fill;
}

void SimulatedAdNetwork::setLatency(double seconds) {
    std::lock_guard lock(mutex_);
    // Applies to loads asked from now on; those already queued keep their due time.
    config_.latency = std::max(0.0, seconds);
}

void SimulatedAdNetwork::setInitDelay(double seconds) {
    // Has no effect after the first initialize(), which fixes the moment of completion.
    std::lock_guard lock(mutex_);
    config_.initDelay = std::max(0.0, seconds);
}

void SimulatedAdNetwork::setRewardedLength(double seconds) {
    std::lock_guard lock(mutex_);
    // An advert already on screen keeps the reward time it was shown with.
    config_.rewardedLength = std::max(0.0, seconds);
}

SimulatedAdConfig SimulatedAdNetwork::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

std::optional<OnScreenAdvert> SimulatedAdNetwork::onScreen() const {
    std::lock_guard lock(mutex_);
    if (!showing_) return std::nullopt;
    OnScreenAdvert out;
    out.ad = showing_->ad;
    out.rewardGranted = showing_->granted;
    if (auto it = adverts_.find(showing_->ad); it != adverts_.end()) {
        out.kind = it->second.kind;
        out.unitId = it->second.unitId;
        // Clamped because the clock can pass the reward time before frame() has handled the
        // countdown.
        if (rewardedKind(out.kind)) out.timeLeft = std::max(0.0, showing_->rewardAt - now());
    }
    return out;
}

std::optional<OnScreenBanner> SimulatedAdNetwork::bannerOnScreen() const {
    std::lock_guard lock(mutex_);
    std::optional<OnScreenBanner> out;
    for (const auto& [id, a] : adverts_) {
        if (a.kind != AdKind::Banner || a.state != State::Loaded || a.bannerHidden) continue;
        if (!config_.bannerShowsWhenLoaded && !a.bannerShown) continue;
        // Of several visible banners the one with the highest id is reported, whatever order the
        // adverts are walked in.
        if (!out || id > out->ad) out = OnScreenBanner{id, a.unitId, a.size, a.position};
    }
    return out;
}

std::vector<AdRequestRecord> SimulatedAdNetwork::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int SimulatedAdNetwork::requestCount(AdKind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [kind](const auto& r) { return r.kind == kind; }));
}

int SimulatedAdNetwork::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}

bool SimulatedAdNetwork::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

bool SimulatedAdNetwork::mediationConsent() const {
    std::lock_guard lock(mutex_);
    return consent_;
}

bool SimulatedAdNetwork::pauseOnBackground() const {
    std::lock_guard lock(mutex_);
    return pauseOnBackground_;
}

// ---------------------------------------------------------------------------------------------
// The hand-over and the worker

void SimulatedAdNetwork::frame() {
    if (!clock_) return;
    const double t = now();
    {
        std::lock_guard lock(mutex_);
        // Idle frames end here, without a reachability query or a thread switch. process() uses
        // the same tolerance, so what counts as due here is also due there.
        if (actions_.empty() || actions_.begin()->first.first > t + Clock::kEpsilon) return;
    }
    // Asked here, on the main thread, and only when something is due.
    const Reachability reach = reachability_ ? reachability_() : Reachability::Local;
#ifdef TRUCKYARD_SINGLE_THREAD
    // Built without threads: what is due is raised here, as the worker would have.
    std::vector<Outgoing> out;
    {
        std::lock_guard lock(mutex_);
        process(t, reach, out);
    }
    deliver(out);
    return;
#endif
    std::unique_lock lock(mutex_);
    syncNow_ = t;
    syncReach_ = reach;
    // Each hand-over gets its own number, and the worker reports that number back when it has
    // finished.
    const std::uint64_t wanted = ++syncWanted_;
    wake_.notify_one();
    // Waiting releases the mutex for the worker. The main thread stands still while the sink is
    // called, so a sink that waited for the main thread would hang both.
    done_.wait(lock, [&] { return syncDone_ >= wanted || stopping_; });
}

void SimulatedAdNetwork::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Tests the counters rather than relying on the notification, so a hand-over made before
        // the worker sleeps is not lost.
        wake_.wait(lock, [&] { return stopping_ || syncDone_ != syncWanted_; });
        if (stopping_) return;
        const std::uint64_t target = syncWanted_;
        std::vector<Outgoing> out;
        process(syncNow_, syncReach_, out);
        // Released so that a handler can call load() or show(), which lock the mutex themselves.
        // What it queues waits for a later frame().
        lock.unlock();
        deliver(out);
        lock.lock();
        // Updated only after delivery, so when frame() sees its number this round's events have
        // reached the sink.
        syncDone_ = target;
        done_.notify_all();
    }
}

void SimulatedAdNetwork::deliver(std::vector<Outgoing>& out) {
    for (Outgoing& o : out) {
        if (o.init)
            sink_->initialized(o.request);
        else
            sink_->raise(o.ad, std::move(o.args));
    }
}

// Needs the mutex held and only collects events in `out`; the caller delivers them after
// unlocking.
void SimulatedAdNetwork::process(double t, Reachability reach, std::vector<Outgoing>& out) {
    auto emit = [&out](AdId ad, AdEvent event, std::string message = {}) {
        AdEventArgs args;
        args.event = event;
        args.message = std::move(message);
        out.push_back({false, 0, ad, std::move(args)});
    };
    while (!actions_.empty() && actions_.begin()->first.first <= t + Clock::kEpsilon) {
        // Takes the action out of the queue before acting on it, so none is handled twice.
        Action a = std::move(actions_.extract(actions_.begin()).mapped());
        switch (a.step) {
            case Step::InitDone:
                initialized_ = true;
                out.push_back({true, a.token, 0, {}});
                break;
            case Step::LoadDone: {
                auto it = adverts_.find(a.ad);
                if (it == adverts_.end() || it->second.attempt != a.token ||
                    it->second.state != State::Loading)
                    break;  // destroyed, forgotten or loaded again meanwhile
                Advert& ad = it->second;
                // The first reason that applies is reported, so a missing network hides a missing
                // fill. All are judged when the load completes, not when it was asked, and an
                // empty unit list accepts any unit.
                std::string why;
                if (reach == Reachability::None)
                    why = "simulated network: no network connection";
                else if (!config_.fill)
                    why = "simulated network: no fill";
                else if (!config_.units.empty() &&
                         std::find(config_.units.begin(), config_.units.end(), ad.unitId) ==
                             config_.units.end())
                    why = "simulated network: unknown ad unit '" + ad.unitId + "'";
                // Set before the event goes out, so a handler that calls show() on Loaded finds
                // the advert ready.
                ad.state = why.empty() ? State::Loaded : State::Failed;
                if (why.empty())
                    emit(a.ad, AdEvent::Loaded);
                else
                    emit(a.ad, AdEvent::FailedToLoad, std::move(why));
                break;
            }
            case Step::Raise:
                // Does not look the advert up: a Closed event has to arrive even when its advert
                // was forgotten and erased.
                out.push_back({false, 0, a.ad, std::move(a.args)});
                break;
            case Step::CountdownEnd: {
                auto it = adverts_.find(a.ad);
                if (!showing_ || showing_->ad != a.ad || showing_->attempt != a.token ||
                    showing_->granted || it == adverts_.end())
                    break;
                // Tells endShowing() that the reward has been given, so closing the advert
                // afterwards raises only Closed.
                showing_->granted = true;
                AdEventArgs args;
                args.event = AdEvent::Rewarded;
                args.reward = config_.reward;
                out.push_back({false, 0, a.ad, std::move(args)});
                break;
            }
        }
    }
}

}  // namespace engine
