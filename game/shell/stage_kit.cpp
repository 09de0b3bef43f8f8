/*
 * Carries out the steps the scene scripts share: interstitials, leaving, mini-games and sound. The
 * interstitial flag is static in MainManager, so one scene can raise it and a later one take it.
 * Sound requests look up the registered manager anew each time and do nothing without one.
 */
#include "game/shell/stage_kit.h"

#include "engine/core/engine.h"
#include "game/ads/mob_ads_network.h"
#include "game/shell/main_manager.h"

namespace game::stage {

bool takeInterstitialFlag() {
    // Read before it is cleared, so one raise gives one true answer; further calls return false
    // until it is raised again.
    const bool due = MainManager::showAdNow;
    MainManager::showAdNow = false;
    return due;
}

void raiseInterstitialFlag() {
    MainManager::showAdNow = true;
}

void showInterstitial() {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
}

void leaveTo(engine::Engine& engine, std::string_view target) {
    click();
    engine.clock().setTimeScale(1);
    changeScene(engine, target);
}

void loadMiniGame(engine::Engine& engine) {
    const int pick = engine.random().range(0, 2);
    // A draw of 0 gives kMiniGame1 and every other value kMiniGame2.
    leaveTo(engine, pick == 0 ? scenes::kMiniGame1 : scenes::kMiniGame2);
}

namespace {

// What the sound manager does on each channel, in the order of Channel.
struct ChannelCalls {
    void (SoundManager::*play)(const SoundManager::Clip&);
    void (SoundManager::*stop)();
};
// Rows are indexed by the Channel value, so both orders must change together: Loop2 is 3 and picks
// the fourth row.
constexpr ChannelCalls kChannels[] = {
    {&SoundManager::PlayEffect, &SoundManager::StopEffect},
    {&SoundManager::PlayLoop, &SoundManager::StopLoop},
    {&SoundManager::PlayLoop1, &SoundManager::StopLoop1},
    {&SoundManager::PlayLoop2, &SoundManager::StopLoop2},
    {&SoundManager::PlayLoopEffect, &SoundManager::StopLoopEffect},
    {&SoundManager::PlayLoopEffect1, &SoundManager::StopLoopEffect1},
};

const ChannelCalls& calls(Channel channel) {
    return kChannels[static_cast<std::size_t>(channel)];
}

}  // namespace

void play(Channel channel, ClipField clip) {
    // The clip is a member pointer, so callers can name it without a manager; it is read only
    // after the null check.
    if (SoundManager* s = SoundManager::registered()) (s->*calls(channel).play)(s->*clip);
}

void stop(Channel channel) {
    if (SoundManager* s = SoundManager::registered()) (s->*calls(channel).stop)();
}

void cheer() {
    if (SoundManager* s = SoundManager::registered()) s->PlayEffect(s->randomCheer());
}

void click() {
    SoundManager::playButtonClick();
}

}  // namespace game::stage
