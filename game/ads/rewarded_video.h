// The older rewarded-video path: beside the ad service, it talks to the network's one shared
// rewarded-video object directly. It survives scene changes, asks for a video 2 s after it
// starts, and a button calls showAdmobRewardedVideo. A watched video removes the lock the
// carousel last offered (SelectionManager.selectedLock), as the carousel's own reward does, and
// the next video is asked for.
#pragma once

#include <memory>
#include <string>

#include "engine/core/script.h"
#include "engine/platform/ad_network.h"

namespace game {

class RewardedVideo : public engine::Script {
public:
    /// Unit of the videos; default the simulated network's test video unit.
    std::string rewardedID = "sim-test-video";
    /// The first RewardedVideo that awoke in this process.
    static inline engine::Ref<RewardedVideo> instance{"RewardedVideo.instance"};
    /// This object has been marked to survive scene changes (each copy keeps its own).
    bool isInstentiated = false;

    static void describe(engine::ScriptType<RewardedVideo>& t);
    static void resetStatics();

    /// Shows the video if one is loaded and asks for the next; otherwise shows the carousel's
    /// no-internet picture (when a carousel is there), asks for a video, and hides the picture
    /// 0.5 s later.
    void showAdmobRewardedVideo();
    /// Asks the shared object for a video of rewardedID; "npa" = "1" unless consent was given.
    void RequestRewardBasedVideo();
    /// Registers the three handlers (once per process: later calls change nothing) and logs.
    void rigisterEvent();
    /// The reward: the lock SelectionManager.selectedLock goes (when the carousel shows it),
    /// its key is stored, and the next video is asked for.
    void rewardFunc();
    /// Hides the carousel's no-internet picture, when there is one.
    void disablePanel();

    // Events of the shared object.
    void HandleRewardBasedVideoFailedToLoad(const engine::AdEventArgs& args);
    void HandleOnAdLoaded(const engine::AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(const engine::AdEventArgs& args);

protected:
    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    /// The shared object (taken at start, or now if asked earlier).
    engine::RewardBasedVideo& video();
    void registerHandlers();

    std::shared_ptr<engine::RewardBasedVideo> rewardBasedVideoAd;
    /// The copy whose handlers are on the shared object; every event reaches them once.
    static inline engine::Ref<RewardedVideo> registered_{"RewardedVideo.registered"};
};

}  // namespace game
