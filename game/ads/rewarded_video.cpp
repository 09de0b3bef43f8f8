/*
 * Carries a rewarded video from request to unlocked lock, driven by the shared object's events and
 * by delayed calls. Starting takes the shared object, puts the handlers on it and schedules the
 * first request; showing a loaded video asks for the next at once. The rewarded event schedules
 * rewardFunc, which reads the offered lock, removes it, stores its key and requests again. The
 * copies share two statics, and registered_ decides which one of them receives the events.
 */
#include "game/ads/rewarded_video.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "game/ads/ad_consent.h"
#include "game/ads/shell_link.h"
#include "game/services.h"
#include "game/stored_keys.h"

namespace game {

namespace {

using engine::AdEvent;
using engine::AdEventArgs;

using Handler = void (RewardedVideo::*)(const AdEventArgs&);
// The name is passed with the owner to both on and off, so removal must use the same name as
// registration.
struct HandlerEntry {
    AdEvent event;
    const char* name;
    Handler handler;
};

// Registration and removal both walk this table, so an event added here is taken off again without
// further code.
constexpr HandlerEntry kHandlers[] = {
    {AdEvent::FailedToLoad, "HandleRewardBasedVideoFailedToLoad",
     &RewardedVideo::HandleRewardBasedVideoFailedToLoad},
    {AdEvent::Loaded, "HandleOnAdLoaded", &RewardedVideo::HandleOnAdLoaded},
    {AdEvent::Rewarded, "HandleRewardBasedVideoRewarded",
     &RewardedVideo::HandleRewardBasedVideoRewarded},
};

}  // namespace

void RewardedVideo::describe(engine::ScriptType<RewardedVideo>& t) {
    t.field("rewardedID", &RewardedVideo::rewardedID)
        .field("instance", &RewardedVideo::instance)
        .field("isInstentiated", &RewardedVideo::isInstentiated)
        .method("showAdmobRewardedVideo", &RewardedVideo::showAdmobRewardedVideo)
        .method("RequestRewardBasedVideo", &RewardedVideo::RequestRewardBasedVideo)
        .method("rigisterEvent", &RewardedVideo::rigisterEvent)
        .method("rewardFunc", &RewardedVideo::rewardFunc)
        .method("disablePanel", &RewardedVideo::disablePanel);
}

// While registered_ is set registerHandlers returns at once, so it has to be cleared here for a
// later copy to register.
void RewardedVideo::resetStatics() {
    instance = nullptr;
    registered_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void RewardedVideo::onAwake() {
    if (!instance) instance = this;
    if (!isInstentiated) {
        engine().keepAcrossScenes(object());
        isInstentiated = true;
    }
}

void RewardedVideo::onStart() {
    rewardBasedVideoAd = adNetwork(*this).rewardBasedVideo();
    callLater(&RewardedVideo::RequestRewardBasedVideo, 2);
    registerHandlers();
    log().info("rigetered");
    // By then registered_ is normally set and the call only logs; if the registered copy has been
    // destroyed in between, this one takes the handlers over.
    callLater(&RewardedVideo::rigisterEvent, 3);
}

void RewardedVideo::onDestroy() {
    // A copy that did not register has nothing to take off. The registered one must, because its
    // lambdas hold a plain `this`; clearing registered_ then lets another copy register.
    if (registered_.get() != this) return;
    for (const HandlerEntry& h : kHandlers)
        video().off(h.event, *this, h.name);
    registered_ = nullptr;
}

engine::RewardBasedVideo& RewardedVideo::video() {
    if (!rewardBasedVideoAd) rewardBasedVideoAd = adNetwork(*this).rewardBasedVideo();
    return *rewardBasedVideoAd;
}

void RewardedVideo::registerHandlers() {
    // Once per process: each event runs its handler once, however many copies start.
    if (registered_) return;
    for (const HandlerEntry& h : kHandlers)
        video().on(h.event, *this, h.name,
                   [this, fn = h.handler](const AdEventArgs& args) { (this->*fn)(args); });
    registered_ = this;
}

void RewardedVideo::rigisterEvent() {
    registerHandlers();
    log().info("rigetered");
}

// ---------------------------------------------------------------------------------------------
// Videos

void RewardedVideo::RequestRewardBasedVideo() {
    engine::AdRequest request;
    askNonPersonalisedWithoutConsent(request, settings(*this));
    video().load(request, rewardedID);
}

void RewardedVideo::showAdmobRewardedVideo() {
    if (video().isLoaded()) {
        video().show();
        RequestRewardBasedVideo();
        return;
    }
    // The picture may be null away from the carousel; the request and the delayed hide still run,
    // and disablePanel copes with null too.
    if (engine::SceneObject* picture = carouselNoInternetPicture(engine()))
        picture->setActive(true);
    RequestRewardBasedVideo();
    callLater(&RewardedVideo::disablePanel, 0.5f);
}

void RewardedVideo::disablePanel() {
    // Looked up again rather than kept from the show, since the carousel may have changed during
    // the delay.
    if (engine::SceneObject* picture = carouselNoInternetPicture(engine()))
        picture->setActive(false);
}

void RewardedVideo::HandleRewardBasedVideoRewarded(const AdEventArgs&) {
    // The lock is read when rewardFunc runs, not when the event arrives.
    callLater(&RewardedVideo::rewardFunc, 0.1f);
}

void RewardedVideo::rewardFunc() {
    // Read once, so the log line, the removal and the stored key all concern the same lock.
    const int lock = offeredLock();
    log().info("Rewarded video: the reward has been given for lock " + std::to_string(lock));
    // Away from the carousel the lock is not on screen; its key still records the reward.
    removeCarouselLock(engine(), lock);
    stored::write(settings(*this), stored::lockStatus(lock), 1);
    RequestRewardBasedVideo();
}

void RewardedVideo::HandleRewardBasedVideoFailedToLoad(const AdEventArgs& args) {
    const std::string line = "Rewarded video failed to load: " + args.message;
    log().info(line);
    // Nothing here requests another video, so a failing load does not repeat itself.
    callLater(&RewardedVideo::disablePanel, 1);
    log().info(line + " 2");
}

void RewardedVideo::HandleOnAdLoaded(const AdEventArgs&) {
    log().info("OnAdLoaded event received.");
    log().info("OnAdLoaded event received. 2");
}

}  // namespace game
