// The settings button a scene may carry: pressed, it turns into a close button and four options
// fly out of it (the sound switch, the music switch, home and one more), and outside the menu the
// game pauses. It applies the stored sound and music switches to the sound manager's channels
// when its scene starts, and keeps the sound effects silent while the game is paused.
#pragma once

#include <string>

#include "engine/core/assets.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"

namespace game {

class SettingPanelGernalScript : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// Volume of a channel that is on; one that is off plays at 0.
    static constexpr float kOnVolume = 0.3f;
    /// Seconds the buttons take to fly out or back in (the moves last 0.3 s).
    static constexpr float kAnimationTime = 0.4f;

    Object maskingImage;  ///< covers the screen while open; pressing it calls hideMaksingPanel
    /// The settings button itself (image and button). Children 0..3 are the option buttons,
    /// children 4..7 the markers whose world positions are where the options open to.
    Object settingPanel;
    Object soundButton;         ///< the sound switch (image); calls SoundOnOff
    Object soundButton1;        ///< the music switch (image); calls BGSoundOnOff
    Object exitPanel;           ///< a panel of the scene whose close button calls closeExitPanel
    engine::Sprite crossSp;     ///< the settings button while open
    engine::Sprite settingsSp;  ///< the settings button while closed; named "setting"
    engine::Sprite soundOffSp;
    engine::Sprite soundOnSp;  ///< named "music on"
    engine::Sprite musicOffSp;
    engine::Sprite musicOnSp;  ///< named "sound on"

    static void describe(engine::ScriptType<SettingPanelGernalScript>& t);

    /// The settings button: the click, then opens or closes from the pressed button.
    void showSettingsPanel();
    /// The masking layer: the click, then closes.
    void hideMaksingPanel();
    /// Opens or closes from the pressed button without the click.
    void showSettingsPanel1();
    /// The sound switch: flips the effect and machine channels, stored in "SoundStatusIsOff".
    void SoundOnOff();
    /// The music switch: flips the music channel, stored in "BGSoundStatusIsOff".
    void BGSoundOnOff();
    /// The home button: leaves for `sceneName`; an interstitial is due when it is the menu.
    void LoadSelectedScene(const std::string& sceneName);
    /// The close button of exitPanel.
    void closeExitPanel();
    /// Opens the panel when the button shows the "setting" sprite, closes it otherwise.
    engine::Sequence PlaySettingButtonsAnim(Object settingButton);

    /// Every channel of the registered sound manager but the music: effects, both machine loops
    /// and both tool loops. Nothing without a registered sound manager.
    static void setSoundVolume(float volume);
    /// The music channel alone ("loopsound").
    static void setMusicVolume(float volume);

protected:
    void onStart() override;
    /// The pause mute: sound effects silent at time scale 0, the stored switch again at 1.
    void onFrame() override;

private:
    void applyStoredSound();
    void applyStoredMusic();
    void animate(engine::SceneObject& settingButton);
    /// The button the UI's current selection is, or the given switch when nothing is selected.
    engine::SceneObject& pressedOr(engine::SceneObject& fallback) const;
};

}  // namespace game
