// The ad test panel: its buttons call the ad service's operations, and two texts count the
// rewarded adverts that succeeded and failed. It lives in a prefab that no scene a child plays
// holds; testers and scenarios place it.
#pragma once

#include "engine/core/script.h"

namespace engine {
class Text;
}

namespace game {

class AdsCallingScript : public engine::Script {
public:
    /// Rewarded adverts that reported success / failure.
    int success = 0;
    int fails = 0;
    /// Show `success` and `fails`.
    engine::Ref<engine::Text> successCount;
    engine::Ref<engine::Text> failCOunt;

    static void describe(engine::ScriptType<AdsCallingScript>& t);

    /// Initialises the ad service, then shows "0" in both texts (the counters stay as they are).
    void InitializeAds();
    void ShowIntersitial();
    void ShowBanner();
    void HideBanner();
    /// Asks the ad service for a rewarded advert; its answer counts in one of the texts.
    void ShowRewardedAd();
    void RewardSuccessfull();
    void RewardFailed();
};

}  // namespace game
