/*
 * Forwards the panel's button calls to the shared advert service and shows how rewarded requests
 * ended. Each call goes through MobAdsNetwork::instance, so the service must be awake first. Only
 * ShowRewardedAd gets an answer back, through two callbacks that raise a counter and rewrite its
 * text.
 */
#include "game/ads/ads_calling_script.h"

#include <string>

#include "engine/core/describe.h"
#include "engine/ui/graphic.h"
#include "game/ads/mob_ads_network.h"

namespace game {

void AdsCallingScript::describe(engine::ScriptType<AdsCallingScript>& t) {
    t.field("success", &AdsCallingScript::success)
        .field("fails", &AdsCallingScript::fails)
        .field("successCount", &AdsCallingScript::successCount)
        .field("failCOunt", &AdsCallingScript::failCOunt)
        .method("InitializeAds", &AdsCallingScript::InitializeAds)
        .method("ShowIntersitial", &AdsCallingScript::ShowIntersitial)
        .method("ShowBanner", &AdsCallingScript::ShowBanner)
        .method("HideBanner", &AdsCallingScript::HideBanner)
        .method("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd)
        .method("RewardSuccessfull", &AdsCallingScript::RewardSuccessfull)
        .method("RewardFailed", &AdsCallingScript::RewardFailed);
}

void AdsCallingScript::InitializeAds() {
    MobAdsNetwork::instance->InitializeAds();
    // Only the texts restart: with success at 2, the next reward shows "3".
    successCount->text = "0";
    failCOunt->text = "0";
}

// Nothing appears unless an interstitial has finished loading; the service ignores the call
// otherwise.
void AdsCallingScript::ShowIntersitial() {
    MobAdsNetwork::instance->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
    MobAdsNetwork::instance->showBanner();
}

void AdsCallingScript::HideBanner() {
    MobAdsNetwork::instance->HideBanner();
}

// The service runs at most one of the two callbacks per request, and chooses the failing one
// straight away when no advert is loaded.
void AdsCallingScript::ShowRewardedAd() {
    MobAdsNetwork::instance->ShowRewardedAd(
        rewardCallback(*this, "RewardSuccessfull", &AdsCallingScript::RewardSuccessfull),
        rewardCallback(*this, "RewardFailed", &AdsCallingScript::RewardFailed));
}

void AdsCallingScript::RewardSuccessfull() {
    ++success;
    successCount->text = std::to_string(success);
}

void AdsCallingScript::RewardFailed() {
    ++fails;
    failCOunt->text = std::to_string(fails);
}

}  // namespace game
