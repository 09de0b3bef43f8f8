#include "game/shell/stage_kit.h"

#include "engine/core/engine.h"
#include "game/ads/mob_ads_network.h"
#include "game/shell/main_manager.h"

namespace game::stage {

bool takeInterstitialFlag() {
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
    leaveTo(engine, pick == 0 ? scenes::kMiniGame1 : scenes::kMiniGame2);
}

void play(Channel channel, Clip clip) {
    SoundManager* s = SoundManager::registered();
    if (!s) return;
    const SoundManager::Clip& c = s->*clip;
    switch (channel) {
        case Channel::Effect:
            s->PlayEffect(c);
            break;
        case Channel::Loop:
            s->PlayLoop(c);
            break;
        case Channel::Loop1:
            s->PlayLoop1(c);
            break;
        case Channel::Loop2:
            s->PlayLoop2(c);
            break;
        case Channel::LoopEffect:
            s->PlayLoopEffect(c);
            break;
        case Channel::LoopEffect1:
            s->PlayLoopEffect1(c);
            break;
    }
}

void stop(Channel channel) {
    SoundManager* s = SoundManager::registered();
    if (!s) return;
    switch (channel) {
        case Channel::Effect:
            s->StopEffect();
            break;
        case Channel::Loop:
            s->StopLoop();
            break;
        case Channel::Loop1:
            s->StopLoop1();
            break;
        case Channel::Loop2:
            s->StopLoop2();
            break;
        case Channel::LoopEffect:
            s->StopLoopEffect();
            break;
        case Channel::LoopEffect1:
            s->StopLoopEffect1();
            break;
    }
}

void cheer() {
    if (SoundManager* s = SoundManager::registered()) s->PlayEffect(s->randomCheer());
}

void click() {
    SoundManager::playButtonClick();
}

}  // namespace game::stage
