/*
 * Runs the main menu from its start: it settles the stored consent and privacy keys, starts the
 * adverts, the music and the animations, and then answers the buttons. Adverts are initialised
 * only once the privacy notice has been confirmed, either at the start from the stored key or
 * later from the OK button. Later effects run as delayed calls and one endless sequence, while
 * links to the outside wait for the parental gate.
 */
#include "game/shell/main_manager.h"

#include "engine/animation/animation.h"
#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_system.h"
#include "game/ads/mob_ads_network.h"
#include "game/effects/ui_animator.h"
#include "game/services.h"
#include "game/shell/parental_gate.h"
#include "game/shell/scene_flow.h"
#include "game/shell/sound_manager.h"
#include "game/shell/stage_kit.h"
#include "game/stored_keys.h"

namespace game {

using engine::LoopMode;
using engine::Vec3;

// The quoted names are the ones content uses, so changing one breaks scenes that mention it even
// though the code still compiles. The three statics are listed too, which is how the process-wide
// reset finds them.
void MainManager::describe(engine::ScriptType<MainManager>& t) {
    t.field("selectedSceneName", &MainManager::selectedSceneName)
        .field("showAdNow", &MainManager::showAdNow)
        .field("isInstentitated", &MainManager::isInstentitated)
        .field("privacyPolicyPanal", &MainManager::privacyPolicyPanal)
        .field("playButton", &MainManager::playButton)
        .field("title", &MainManager::title)
        .field("canvasButtons", &MainManager::canvasButtons)
        .field("truckSmokePs", &MainManager::truckSmokePs)
        .method("ShowInt", &MainManager::ShowInt)
        .method("PlaySmallTruckAnim", &MainManager::PlaySmallTruckAnim)
        .method("EnableCanvas", &MainManager::EnableCanvas)
        .method("PlayTruckSound", &MainManager::PlayTruckSound)
        .method("loadSelectedScene", &MainManager::loadSelectedScene)
        .method("loadMiniGame", &MainManager::loadMiniGame)
        .method("OpenUrl", &MainManager::OpenUrl)
        .method("openwebsite", &MainManager::openwebsite)
        .method("PrivacyBtn", &MainManager::PrivacyBtn)
        .method("PrivacyOkBtn", &MainManager::PrivacyOkBtn);
}

void MainManager::onStart() {
    engine::Settings& store = settings(*this);
    // A stored 0 is an explicit refusal from the consent question: it stays. Only a consent
    // never asked for becomes 1.
    if (!stored::has(store, stored::ConsentSet)) stored::write(store, stored::ConsentSet, 1);
    // Any value but 1 counts as not yet confirmed. The notice then stays up and the adverts wait
    // for PrivacyOkBtn.
    if (stored::read(store, stored::PrivacyPanelShownOnce) == 1) {
        privacyPolicyPanal->setActive(false);
        initializeAds();
    } else {
        privacyPolicyPanal->setActive(true);
    }
    stage::consumeInterstitial(*this);
    engine::Device& dev = device(*this);
    dev.setMultiTouch(false);
    dev.setKeepScreenAwake(true);
    // The flag is static and outlives the scene, so coming back to the menu doesn't start the
    // music a second time.
    if (!isInstentitated) {
        stage::play(stage::Channel::Loop, &SoundManager::BGSound);
        isInstentitated = true;
    }
    truckSmokePs->play();
    auto& t = tweens(*this);
    // Ping-pong runs there and back: 0.5 s down to 0.8 and 0.5 s up again, so one pulse lasts 1 s.
    // The title's gentler one lasts 2 s.
    t.scaleTo(
        *playButton,
        {.to = Vec3{0.8f, 0.8f, 0.8f}, .time = 0.5f, .ease = "linear", .loop = LoopMode::PingPong});
    t.scaleTo(
        title->child(0),
        {.to = Vec3{0.95f, 0.95f, 0.95f}, .time = 1, .ease = "linear", .loop = LoopMode::PingPong});
    startSequence(TitleShakeAnimation(), "TitleShakeAnimation");
    // The delays set the order, not the lines: the engine sound at 0.1 s, the small truck at 1 s,
    // the buttons at 3 s.
    callLater(&MainManager::PlaySmallTruckAnim, 1);
    callLater(&MainManager::EnableCanvas, 3);
    callLater(&MainManager::PlayTruckSound, 0.1f);
}

// A missing service is logged and the menu carries on without adverts.
void MainManager::initializeAds() {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get())
        ads->InitializeAds();
    else
        log().error("MainManager: there is no ad service to initialise");
}

// Waiting comes first, so the first shake is 3 s after the start. The wait is also what hands
// control back to the engine; without it the loop would never let a frame pass.
engine::Sequence MainManager::TitleShakeAnimation() {
    for (;;) {
        co_await engine::seconds(3);
        title->child(0).get<UIAnimator>().PlayTween(1);
    }
}

void MainManager::PlaySmallTruckAnim() {
    engine::SceneObject& smallTruck = title->child(1);
    smallTruck.get<engine::Animation>().setEnabled(true);
    // Smoke that is already playing is left alone rather than started again.
    auto& smoke = smallTruck.child(3).get<engine::ParticleEffect>();
    if (!smoke.isPlaying()) smoke.play(true);
}

void MainManager::EnableCanvas() {
    canvasButtons->setActive(true);
}

// Uses Loop1 because the background music occupies Loop.
void MainManager::PlayTruckSound() {
    stage::play(stage::Channel::Loop1, &SoundManager::truckEnginSound);
}

void MainManager::ShowInt() {
    stage::showInterstitial();
}

void MainManager::loadSelectedScene(const std::string& sceneName) {
    stage::leaveTo(engine(), sceneName);
}

void MainManager::loadMiniGame() {
    stage::loadMiniGame(engine());
}

// No refusal action is passed, so a wrong or cancelled answer just leaves the menu as it was.
// Capturing `this` relies on the gate dropping the action when the asker is gone.
void MainManager::OpenUrl() {
    SoundManager::playButtonClick();
    ParentalGate::ask(*this, [this] {
        engine::Device& dev = device(*this);
        dev.openLink(dev.storePageLink(dev.packageIdentifier()));
    });
}

void MainManager::openwebsite() {
    SoundManager::playButtonClick();
    const std::string site = build::read(engine().module<engine::Content>(), build::website);
    // Tested before the gate opens, so that nobody answers the question only to find there is no
    // site to show.
    if (site.empty()) {
        log().error("MainManager: the build settings name no web site");
        return;
    }
    // `site` is captured by copy, as the answer may come long after this method has returned.
    ParentalGate::ask(*this, [this, site] { device(*this).openLink(site); });
}

void MainManager::PrivacyBtn() {
    SoundManager::playButtonClick();
    privacyPolicyPanal->setActive(true);
}

// Also runs when the notice was reopened with PrivacyBtn, so the key may already be 1 and the
// adverts already initialised.
void MainManager::PrivacyOkBtn() {
    SoundManager::playButtonClick();
    privacyPolicyPanal->setActive(false);
    stored::write(settings(*this), stored::PrivacyPanelShownOnce, 1);
    // Initialising again after it has completed does nothing.
    initializeAds();
}

}  // namespace game
