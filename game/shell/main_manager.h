// The main menu, where the app starts and returns to: the privacy notice until it has been
// confirmed, the consent key, the advert service, the background music once per process, the
// pulsing play button, the shaking title, the small truck, the buttons after 3 s, and the way to
// play, to a random mini-game, and (behind the grown-ups' gate) to the store page and the web
// site. It also owns the shared state that outlives scenes: the next scene's name, the
// interstitial flag, the music flag.
#pragma once

#include <string>

#include "engine/core/script.h"
#include "engine/core/sequence.h"

namespace engine {
class ParticleEffect;
}

namespace game {

class MainManager : public engine::Script {
public:
    /// The scene the loading screen opens next ("" at launch).
    static inline std::string selectedSceneName;
    /// An interstitial advert is due in the next scene that consumes the flag.
    static inline bool showAdNow = false;
    /// The background music has been started in this process.
    static inline bool isInstentitated = false;

    engine::Ref<engine::SceneObject> privacyPolicyPanal;  ///< its OK button calls PrivacyOkBtn
    engine::Ref<engine::SceneObject> playButton;          ///< pulses from the start
    /// Child 0: the title logo with its UIAnimator; child 1: the small truck with its (disabled)
    /// animation, whose child 3 carries the smoke.
    engine::Ref<engine::SceneObject> title;
    engine::Ref<engine::SceneObject> canvasButtons;    ///< inactive in the scene; shown after 3 s
    engine::Ref<engine::ParticleEffect> truckSmokePs;  ///< the big truck's smoke

    static void describe(engine::ScriptType<MainManager>& t);

    void ShowInt();
    void PlaySmallTruckAnim();
    void EnableCanvas();
    void PlayTruckSound();
    engine::Sequence TitleShakeAnimation();

    void loadSelectedScene(const std::string& sceneName);
    void loadMiniGame();
    /// The store button: the click, then the app's store page once a grown-up passes the gate.
    void OpenUrl();
    /// The web-site button: the click, then the build's web site once a grown-up passes the gate.
    void openwebsite();
    void PrivacyBtn();
    void PrivacyOkBtn();

protected:
    void onStart() override;

private:
    void initializeAds();
};

}  // namespace game
