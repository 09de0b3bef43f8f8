/*
 * Opens and closes the settings menu of a scene and drives its sound and music switches. A press
 * goes through animate, which locks the button and starts PlaySettingButtonsAnim; that sequence
 * unlocks it at the end. The sprites double as state: the picture on a button decides what its
 * next press does. Both switches write to the settings store, from which onStart sets sprites and
 * volumes, and onFrame keeps the effect volume in step with the time scale.
 */
#include "game/shell/setting_panel_gernal_script.h"

#include "engine/audio/audio_source.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/services.h"
#include "game/shell/loading_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/sound_manager.h"
#include "game/shell/stage_kit.h"
#include "game/stored_keys.h"

namespace game {

namespace {

// The sprite names the switches and the settings button read their state back from.
constexpr std::string_view kSettingsSpriteName = "setting";
// The two names look crossed but match the sprites: the sound switch shows "music on" and the
// music switch "sound on". With a name that doesn't match, the switch would take every press as a
// request to turn on.
constexpr std::string_view kSoundOnSpriteName = "music on";
constexpr std::string_view kMusicOnSpriteName = "sound on";
// The sound manager's music child; every other child is a sound-effect channel.
constexpr std::string_view kMusicChild = "loopsound";
constexpr int kOptionCount = 4;
constexpr float kMoveTime = 0.3f;

// The comparison picks one side: with music true only "loopsound" passes, with false every child
// but that one. Each child picked must carry an AudioSource.
void setVolumes(bool music, float volume) {
    SoundManager* sound = SoundManager::registered();
    if (!sound) return;
    for (engine::SceneObject* child : sound->object().children())
        if ((child->name() == kMusicChild) == music)
            child->get<engine::AudioSource>().setVolume(volume);
}

void show(engine::SceneObject& o, const engine::Sprite& sprite) {
    o.get<engine::Image>().sprite = sprite;
}

bool shows(const engine::SceneObject& o, std::string_view spriteName) {
    return engine::spriteName(o.get<engine::Image>().sprite) == spriteName;
}

void setInteractable(engine::SceneObject& o, bool on) {
    o.get<engine::Button>().interactable = on;
}

}  // namespace

void SettingPanelGernalScript::describe(engine::ScriptType<SettingPanelGernalScript>& t) {
    t.field("maskingImage", &SettingPanelGernalScript::maskingImage)
        .field("settingPanel", &SettingPanelGernalScript::settingPanel)
        .field("soundButton", &SettingPanelGernalScript::soundButton)
        .field("soundButton1", &SettingPanelGernalScript::soundButton1)
        .field("exitPanel", &SettingPanelGernalScript::exitPanel)
        .field("crossSp", &SettingPanelGernalScript::crossSp)
        .field("settingsSp", &SettingPanelGernalScript::settingsSp)
        .field("soundOffSp", &SettingPanelGernalScript::soundOffSp)
        .field("soundOnSp", &SettingPanelGernalScript::soundOnSp)
        .field("musicOffSp", &SettingPanelGernalScript::musicOffSp)
        .field("musicOnSp", &SettingPanelGernalScript::musicOnSp)
        .method("showSettingsPanel", &SettingPanelGernalScript::showSettingsPanel)
        .method("hideMaksingPanel", &SettingPanelGernalScript::hideMaksingPanel)
        .method("showSettingsPanel1", &SettingPanelGernalScript::showSettingsPanel1)
        .method("SoundOnOff", &SettingPanelGernalScript::SoundOnOff)
        .method("BGSoundOnOff", &SettingPanelGernalScript::BGSoundOnOff)
        .method("LoadSelectedScene", &SettingPanelGernalScript::LoadSelectedScene)
        .method("closeExitPanel", &SettingPanelGernalScript::closeExitPanel);
}

void SettingPanelGernalScript::setSoundVolume(float volume) {
    setVolumes(false, volume);
}

void SettingPanelGernalScript::setMusicVolume(float volume) {
    setVolumes(true, volume);
}

void SettingPanelGernalScript::onStart() {
    LoadingManager::stopMachineLoops();
    applyStoredSound();
    applyStoredMusic();
}

// Any stored value but 0 means off: 1 gives the off sprite and volume 0, 0 gives the on sprite and
// 0.3. The sprite is set even when no sound manager is registered.
void SettingPanelGernalScript::applyStoredSound() {
    const bool off = stored::read(settings(*this), stored::SoundStatusIsOff) != 0;
    show(*soundButton, off ? soundOffSp : soundOnSp);
    setSoundVolume(off ? 0 : kOnVolume);
}

void SettingPanelGernalScript::applyStoredMusic() {
    const bool off = stored::read(settings(*this), stored::BGSoundStatusIsOff) != 0;
    show(*soundButton1, off ? musicOffSp : musicOnSp);
    setMusicVolume(off ? 0 : kOnVolume);
}

// Runs the effect mute anew each frame, so a volume set elsewhere during a pause lasts only until
// the next frame. Scales other than 0 and 1 leave the volume as it is.
void SettingPanelGernalScript::onFrame() {
    // A scene started on its own has no sound manager: nothing to mute, and no fault either.
    if (!SoundManager::registered()) return;
    const float scale = time().timeScale();
    if (scale == 0)
        setSoundVolume(0);  // the music plays on
    else if (scale == 1)
        applyStoredSound();
}

// The selected object is taken whatever it is, so it must carry an Image for the callers to read
// and set.
engine::SceneObject& SettingPanelGernalScript::pressedOr(engine::SceneObject& fallback) const {
    engine::SceneObject* pressed = ui(*this).selection();
    return pressed ? *pressed : fallback;
}

// The sprite, not the store, decides the direction, and anything but the on sprite counts as off.
// The store must change too, because at time scale 1 onFrame rewrites sprite and volume from it.
// Switched on during a pause, the effects are muted again by onFrame until the scale is back at 1.
void SettingPanelGernalScript::SoundOnOff() {
    engine::SceneObject& button = pressedOr(*soundButton);
    if (shows(button, kSoundOnSpriteName)) {
        show(button, soundOffSp);
        stored::write(settings(*this), stored::SoundStatusIsOff, 1);
        setSoundVolume(0);
    } else {
        stored::write(settings(*this), stored::SoundStatusIsOff, 0);
        show(button, soundOnSp);
        setSoundVolume(kOnVolume);
    }
}

// Works like SoundOnOff, but onFrame never touches the music, so a change here holds during a
// pause as well.
void SettingPanelGernalScript::BGSoundOnOff() {
    engine::SceneObject& button = pressedOr(*soundButton1);
    if (shows(button, kMusicOnSpriteName)) {
        show(button, musicOffSp);
        stored::write(settings(*this), stored::BGSoundStatusIsOff, 1);
        setMusicVolume(0);
    } else {
        stored::write(settings(*this), stored::BGSoundStatusIsOff, 0);
        show(button, musicOnSp);
        setMusicVolume(kOnVolume);
    }
}

// The button is locked before the sequence starts, so a second press cannot begin a closing run
// while the opening one is still moving the options.
void SettingPanelGernalScript::animate(engine::SceneObject& settingButton) {
    setInteractable(settingButton, false);
    startSequence(PlaySettingButtonsAnim(Object(&settingButton)), "PlaySettingButtonsAnim");
}

void SettingPanelGernalScript::showSettingsPanel() {
    stage::click();
    showSettingsPanel1();
}

void SettingPanelGernalScript::showSettingsPanel1() {
    // With nothing selected no animation starts. The selection has to be the settings button
    // itself, since its sprite and children are used next.
    if (engine::SceneObject* pressed = ui(*this).selection()) animate(*pressed);
}

void SettingPanelGernalScript::hideMaksingPanel() {
    stage::click();
    // The selection would be the mask here, so the settings button is named directly. The sequence
    // closes because the mask is active only while that button shows the cross.
    animate(*settingPanel);
}

// The lambdas hold references to the parameter and locals, which live in the coroutine's frame and
// so stay valid across the waits.
engine::Sequence SettingPanelGernalScript::PlaySettingButtonsAnim(Object settingButton) {
    engine::TweenSystem& t = tweens(*this);
    auto option = [&](int i) -> engine::SceneObject& {
        return settingButton->child(static_cast<std::size_t>(i));
    };
    auto moveTo = [&](int i, engine::Vec3 to) {
        t.moveTo(option(i), {.to = to, .time = kMoveTime, .ease = "linear"});
    };
    // The sprite is swapped before the wait, so it already tells the next run which way to go.
    if (shows(*settingButton, kSettingsSpriteName)) {
        show(*settingButton, crossSp);
        // Each option to its marker (children 4..7), in this pairing.
        constexpr int kMarkerOf[kOptionCount] = {6, 5, 4, 7};
        for (int i : {3, 2, 1, 0})
            moveTo(i, option(kMarkerOf[i]).transform().position());
        // The wait of 0.4 s outlasts the 0.3 s moves, so the options have arrived before the clock
        // stops and they become pressable.
        co_await engine::seconds(kAnimationTime);
        if (engine().activeSceneName() != scenes::kMain) engine().clock().setTimeScale(0);
        maskingImage->setActive(true);
        setInteractable(*settingButton, true);
        for (int i = 0; i < kOptionCount; ++i)
            setInteractable(option(i), true);
    } else {
        // Options and mask go off first, so nothing in the menu can be pressed while it folds up.
        for (int i = 0; i < kOptionCount; ++i)
            setInteractable(option(i), false);
        maskingImage->setActive(false);
        // The clock has to run again before the moves and the wait below begin.
        engine().clock().setTimeScale(1);
        show(*settingButton, settingsSp);
        // All four options return to the settings button's own position, not to separate places.
        const engine::Vec3 home = settingButton->transform().position();
        for (int i = 0; i < kOptionCount; ++i)
            moveTo(i, home);
        co_await engine::seconds(kAnimationTime);
        setInteractable(*settingButton, true);
    }
}

void SettingPanelGernalScript::LoadSelectedScene(const std::string& sceneName) {
    // Raised before leaving, and only for the main scene; other targets leave the flag alone.
    if (sceneName == scenes::kMain) stage::raiseInterstitialFlag();
    stage::leaveTo(engine(), sceneName);
}

void SettingPanelGernalScript::closeExitPanel() {
    stage::click();
    // With the scale back at 1, the next onFrame also restores the stored effect volume.
    engine().clock().setTimeScale(1);
    exitPanel->setActive(false);
}

}  // namespace game
