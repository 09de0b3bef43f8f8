#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/scenario_host.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/setting_panel_gernal_script.h"
#include "game/shell/sound_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

// The sound manager's channels: every one but the music follows the sound switch.
const char* const kSoundChannels[] = {"effectSource", "loopSource1", "loopSource2",
                                      "effectloopSource", "effectloopSource1"};
// Kept apart from the list above because a pause silences those channels and leaves the music at
// its own volume.
constexpr const char* kMusicChannel = "loopSource";

struct SettingPanelTest : testing::GameFixture {
    SceneObject& gear() { return find("/SettingsPanel/SettingsButton"); }
    // Children 0 to 3 of the gear are the options; the markers they fly to are children 4 to 7 of
    // the same object.
    SceneObject& option(int i) { return gear().child(static_cast<std::size_t>(i)); }
    SceneObject& masking() { return find("/SettingsPanel/MaskingImage"); }
    SceneObject& soundSwitch() { return find("/SettingsPanel/SettingsButton/SoundButton"); }
    SceneObject& musicSwitch() { return find("/SettingsPanel/SettingsButton/MusicButton"); }
    float timeScale() { return e().clock().timeScale(); }
    // The frame after the load lets the new scene start, so the panel has applied the stored
    // switches by the time a test looks.
    void enter(std::string_view scene) {
        e().loadScene(scene);
        frames(1);
    }
    /// The menu of a run whose privacy notice was confirmed before.
    void startConfirmed() {
        start();
        confirmPrivacy();
    }
    static std::string sprite(SceneObject& o) {
        return engine::spriteName(o.get<engine::Image>().sprite);
    }
    static bool interactable(SceneObject& o) { return o.get<engine::Button>().interactable; }
    /// The object whose button a press at the object's centre reaches, or null.
    SceneObject* pressedAt(SceneObject& o) {
        auto& ui = e().module<engine::UiSystem>();
        // The graphic that the hit test finds at the centre decides, so anything covering the
        // object shows up as another handler or as null.
        engine::Graphic* hit = ui.hitTest(app::screenPointOf(e(), o));
        return hit ? engine::UiSystem::pressHandler(*hit) : nullptr;
    }
    void expectVolumes(float sound, float music, const std::string& when) {
        for (const char* c : kSoundChannels)
            EXPECT_FLOAT_EQ(channel(c).volume, sound) << c << ", " << when;
        EXPECT_FLOAT_EQ(channel(kMusicChannel).volume, music) << when;
    }
};

TEST_F(SettingPanelTest, TheStoredSwitchesSetTheSixChannelsAtStartAndAfterPauseAndResume) {
    startConfirmed();
    struct Case {
        int soundOff, musicOff;
    };
    // Each case starts from the volumes the one before left, so every channel changes.
    const Case cases[] = {{1, 1}, {0, 0}, {1, 0}, {0, 1}};
    for (const Case& c : cases) {
        const std::string name =
            "sound off " + std::to_string(c.soundOff) + ", music off " + std::to_string(c.musicOff);
        // Written before the scene is entered, because the panel picks the switches up at its
        // start.
        host->settings().write("SoundStatusIsOff", c.soundOff);
        host->settings().write("BGSoundStatusIsOff", c.musicOff);
        enter(scenes::kSelection);
        const float sound = c.soundOff ? 0 : SettingPanelGernalScript::kOnVolume;
        const float music = c.musicOff ? 0 : SettingPanelGernalScript::kOnVolume;
        expectVolumes(sound, music, name + " at start");
        // The sprite names run crosswise: the sound switch shows "music on" when it is on, and the
        // music switch shows "sound on".
        EXPECT_EQ(sprite(soundSwitch()), c.soundOff ? "speaker_off" : "music on") << name;
        EXPECT_EQ(sprite(musicSwitch()), c.musicOff ? "note_off" : "sound on") << name;

        tap(gear());
        seconds(0.5f);
        ASSERT_EQ(timeScale(), 0) << name;
        // A pause mutes the sound channels whatever their switch says, while the music keeps the
        // volume of its own switch. With case {0, 1} that puts all six at 0, and resuming must
        // raise only the five sound channels.
        expectVolumes(0, music, name + " paused");
        tap(gear());
        EXPECT_EQ(timeScale(), 1) << name;
        expectVolumes(sound, music, name + " resumed");
    }
}

TEST_F(SettingPanelTest, TheGamePausesFourTenthsAfterOpeningExceptOnTheMenu) {
    startConfirmed();
    struct Case {
        std::string_view scene;
        float pausedScale;
    };
    // The menu is the exception: its time runs on at 1 with the panel open, though the masking
    // image still appears.
    const Case cases[] = {{scenes::kMain, 1},
                          {scenes::kSelection, 0},
                          {scenes::kRefuellingCementMixer, 0},
                          {scenes::kWashingRoadRoller, 0}};
    for (const Case& c : cases) {
        const std::string scene(c.scene);
        enter(c.scene);
        tap(gear());
        EXPECT_EQ(sprite(gear()), "close") << scene;
        // The two waits lie on either side of the 0.4 s mark: about 0.35 s after the click nothing
        // has happened yet, and at about 0.45 s both the pause and the masking image must be
        // there.
        seconds(0.35f);
        EXPECT_EQ(timeScale(), 1) << scene << ": not before 0.4 s";
        EXPECT_FALSE(masking().activeSelf()) << scene;
        seconds(0.1f);
        EXPECT_EQ(timeScale(), c.pausedScale) << scene;
        EXPECT_TRUE(masking().activeSelf()) << scene;

        // Closing resumes on the very frame of the press.
        tap(gear());
        EXPECT_EQ(timeScale(), 1) << scene;
        EXPECT_FALSE(masking().activeSelf()) << scene;
        EXPECT_EQ(sprite(gear()), "setting") << scene;
        // Lets the options finish flying back before the next case loads its scene.
        seconds(0.5f);
    }
}

TEST_F(SettingPanelTest, TheOptionsFlyToTheirMarkersAndBackAndArePressableOnlyWhenOut) {
    startConfirmed();
    enter(scenes::kSelection);
    // Closed options lie exactly on the gear, so its position serves as their home for the checks
    // before opening and after closing.
    const engine::Vec3 home = gear().transform().position();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(interactable(option(i))) << "closed option " << i;
        EXPECT_EQ(option(i).transform().position(), home) << i;
    }
    tap(gear());
    // The gear goes off for the length of each flight and comes back when it ends, so a second
    // press can't start the opposite flight halfway.
    EXPECT_FALSE(interactable(gear())) << "opening";
    seconds(0.5f);
    // Options 0..3 open at markers 6, 5, 4 and 7.
    const int markerOf[] = {6, 5, 4, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(option(i).transform().position(),
                  gear().child(static_cast<std::size_t>(markerOf[i])).transform().position())
            << "option " << i;
        EXPECT_TRUE(interactable(option(i))) << "open option " << i;
    }
    EXPECT_TRUE(interactable(gear()));

    tap(gear());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(interactable(option(i))) << "closing option " << i;
    EXPECT_FALSE(interactable(gear())) << "closing";
    // The way back is timed like the way out: at 0.35 s the gear must still be off, at 0.45 s it
    // must be on again.
    seconds(0.35f);
    EXPECT_FALSE(interactable(gear())) << "still closing";
    seconds(0.1f);
    EXPECT_TRUE(interactable(gear()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(option(i).transform().position(), home) << "option " << i << " back";
}

TEST_F(SettingPanelTest, ASecondTapWhileTheButtonsFlyDoesNothing) {
    startConfirmed();
    enter(scenes::kSelection);
    tap(gear());
    seconds(0.1f);
    tap(gear());  // at 0.13 s: the button is not interactable yet
    seconds(0.5f);
    // The ignored tap must leave the opening to run its course. Had it counted, the gear would
    // show "setting" again and time would be running.
    EXPECT_EQ(sprite(gear()), "close");
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(masking().activeSelf());

    tap(gear());
    seconds(0.1f);
    tap(gear());  // while closing
    seconds(0.5f);
    // The same rule on the way back: had the tap counted, the panel would be open and the game
    // paused again.
    EXPECT_EQ(sprite(gear()), "setting");
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(SettingPanelTest, ATapOnTheDimmedScreenClosesAndResumes) {
    startConfirmed();
    enter(scenes::kRefuellingTimberLoader);
    tap(gear());
    seconds(0.5f);
    ASSERT_EQ(timeScale(), 0);
    // The counter runs on from earlier plays, so the check compares it with its value just before
    // the tap.
    const int clicks = channel("effectSource").playOperations;
    tap(masking());
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(masking().activeSelf());
    EXPECT_EQ(sprite(gear()), "setting");
    EXPECT_EQ(channel("effectSource").playOperations, clicks + 1) << "the click";
    // Time runs again at once, but the options still need their flight time to get back to the
    // gear.
    seconds(0.5f);
    EXPECT_EQ(option(0).transform().position(), gear().transform().position());
    EXPECT_TRUE(interactable(gear()));
}

TEST_F(SettingPanelTest, TheMusicPlaysOnWhilePaused) {
    startConfirmed();
    enter(scenes::kWorkCementMixer);
    tap(gear());
    seconds(1);
    ASSERT_EQ(timeScale(), 0);
    EXPECT_EQ(channel(kMusicChannel).clip, clip("BGSound"));
    EXPECT_FLOAT_EQ(channel(kMusicChannel).volume, SettingPanelGernalScript::kOnVolume);
    // The game clock stands still here, so a position that grows by more than 0.9 in one second
    // shows that the music ignores the time scale. The missing 0.1 is slack for the frame steps.
    const double at = channel(kMusicChannel).position;
    seconds(1);
    EXPECT_GT(channel(kMusicChannel).position, at + 0.9) << "it plays in real time";
}

TEST_F(SettingPanelTest, TheSwitchesFlipTheirChannelsAndSurviveARestart) {
    startConfirmed();
    enter(scenes::kSelection);
    tap(gear());
    seconds(0.5f);
    const int clicks = channel("effectSource").playOperations;
    tap(soundSwitch());
    EXPECT_EQ(host->settings().read("SoundStatusIsOff"), 1);
    EXPECT_EQ(sprite(soundSwitch()), "speaker_off");
    tap(musicSwitch());
    EXPECT_EQ(host->settings().read("BGSoundStatusIsOff"), 1);
    EXPECT_EQ(sprite(musicSwitch()), "note_off");
    // The music channel is not muted by the pause, so its switch can be seen to work at once. The
    // sound channels are at 0 already and tell nothing until the game resumes.
    EXPECT_FLOAT_EQ(channel(kMusicChannel).volume, 0);
    EXPECT_EQ(channel("effectSource").playOperations, clicks) << "the switches make no click";
    // Closing would bring the sound channels back to full volume, were it not for the switch that
    // is now off.
    tap(gear());
    expectVolumes(0, 0, "off, resumed");

    enter(scenes::kAssemblingCementMixer);
    expectVolumes(0, 0, "a later scene");

    // A new run keeps the settings, so volumes and sprites must follow from the two stored values
    // alone.
    restart();
    expectVolumes(0, 0, "the next run");
    EXPECT_EQ(sprite(soundSwitch()), "speaker_off");
    EXPECT_EQ(sprite(musicSwitch()), "note_off");

    // And back on.
    tap(gear());
    seconds(0.5f);
    tap(soundSwitch());
    tap(musicSwitch());
    EXPECT_EQ(host->settings().read("SoundStatusIsOff"), 0);
    EXPECT_EQ(host->settings().read("BGSoundStatusIsOff"), 0);
    const float on = SettingPanelGernalScript::kOnVolume;
    // The panel is still open at this point, so the switches must raise the volumes themselves,
    // with no resume in between.
    expectVolumes(on, on, "switched on again");
}

TEST_F(SettingPanelTest, HomeLeavesThroughTheLoadingScreenWithAnInterstitialDue) {
    startConfirmed();
    seconds(1.5f);  // the adverts initialise and load
    enter(scenes::kWashingDropSide);
    tap(gear());
    seconds(0.5f);
    ASSERT_EQ(timeScale(), 0);
    tap(find("/SettingsPanel/SettingsButton/Home"));
    // Home has to undo the pause, raise the advert flag and name the menu as the target. All three
    // are checked before the loading screen is waited for, since the flag is used up later on.
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(MainManager::showAdNow);
    EXPECT_EQ(MainManager::selectedSceneName, scenes::kMain);
    ASSERT_TRUE(waitForScene(std::string(scenes::kLoading)));
    EXPECT_EQ(find("/Canvas/LoadingPanel").get<engine::Image>().sprite->name, "plate_ad");
    passLoadingScreen();
    ASSERT_EQ(e().activeSceneName(), scenes::kMain);
    EXPECT_FALSE(MainManager::showAdNow) << "the menu took the flag";
    // The menu takes the flag first and the interstitial comes up a little later, hence the short
    // wait.
    seconds(0.3f);
    const auto advert = host->simulatedAds().onScreen();
    // Stops the test if no advert is up, because reading the kind from an empty optional below
    // would be undefined.
    ASSERT_TRUE(advert.has_value()) << "the interstitial";
    EXPECT_EQ(advert->kind, engine::AdKind::Interstitial);
}

TEST_F(SettingPanelTest, TheGearTakesPressesOpenOrClosedAndThePrivacyNoticeCoversIt) {
    start();
    // Only tests that the gear is not reached: the press may land on a button of the notice or on
    // none at all.
    EXPECT_NE(pressedAt(gear()), &gear()) << "under the privacy notice";
    confirmPrivacy();
    for (std::string_view scene : {scenes::kMain, scenes::kSelection, scenes::kWorkTimberLoader}) {
        enter(scene);
        EXPECT_EQ(pressedAt(gear()), &gear()) << scene << ", closed";
        tap(gear());
        seconds(0.5f);
        // With the panel open the masking image is up as well, and the gear must still win the
        // press or it could not close the panel.
        EXPECT_EQ(pressedAt(gear()), &gear()) << scene << ", open";
        // Options that are inactive in a scene can't take a press, so they are passed over.
        for (int i = 0; i < 4; ++i)
            if (option(i).activeInHierarchy()) {
                EXPECT_EQ(pressedAt(option(i)), &option(i)) << scene << ", option " << i;
            }
        tap(gear());
        seconds(0.5f);
    }
}

TEST_F(SettingPanelTest, WithoutASoundManagerThePanelWorksSilently) {
    start(std::string(scenes::kSelection));  // started on its own: nothing registers
    // Stops the test if a manager is there after all, since the rest would then prove nothing
    // about running without one.
    ASSERT_EQ(SoundManager::registered(), nullptr);
    const auto mark = e().log().nextSequence();
    tap(gear());
    seconds(1);
    EXPECT_EQ(timeScale(), 0);
    tap(soundSwitch());
    tap(gear());
    seconds(1);
    EXPECT_EQ(timeScale(), 1);
    // The switch must store its value even with no channels to change, and the error count shows
    // that opening, switching and closing logged no error without a manager.
    EXPECT_EQ(host->settings().read("SoundStatusIsOff"), 1);
    EXPECT_EQ(e().log().count(engine::LogLevel::Error, mark), 0u);
}

TEST_F(SettingPanelTest, TheExitPanelCloseButtonHidesItAndResumes) {
    startConfirmed();
    enter(scenes::kSelection);
    // No scene of the game shows an exit panel of its own; give the panel one.
    SceneObject& exitPanel = find("/Canvas/NoInternetPanel");
    exitPanel.setActive(true);
    auto* panel = e().findObjectOfType<SettingPanelGernalScript>();
    panel->exitPanel = &exitPanel;
    // Time would already be running at 1, so it is stopped by hand; otherwise the check for
    // resuming would pass whatever the call did.
    e().clock().setTimeScale(0);
    const int clicks = channel("effectSource").playOperations;
    panel->closeExitPanel();
    EXPECT_FALSE(exitPanel.activeSelf());
    EXPECT_EQ(timeScale(), 1);
    frames(1);
    EXPECT_EQ(channel("effectSource").playOperations, clicks + 1);
}

// Where the panel belongs: the menu, the carousel and every stage scene, placed before the
// scene's manager so that its start (which stops the machine loops) comes before the manager's;
// never the loading screen or the mini-games.
TEST_F(SettingPanelTest, EveryScenePlacesThePanelBeforeItsManagerOrNotAtAll) {
    start();
    for (std::string_view scene : scenes::catalogue()) {
        const std::string name(scene);
        enter(scene);
        ASSERT_EQ(e().activeSceneName(), scene);
        std::vector<SceneObject*> roots;
        // Roots marked for destruction may still be listed after a scene change, and a panel or
        // manager among them would upset the order being checked.
        for (SceneObject* r : e().roots())
            if (!r->markedForDestroy()) roots.push_back(r);
        // Searches a root and everything below it with an explicit stack. The order of visits
        // doesn't matter, as the answer is only whether some object passes the test.
        auto holds = [](SceneObject* root, auto&& test) {
            std::vector<SceneObject*> todo{root};
            while (!todo.empty()) {
                SceneObject* o = todo.back();
                todo.pop_back();
                if (test(*o)) return true;
                for (SceneObject* c : o->children())
                    todo.push_back(c);
            }
            return false;
        };
        std::vector<std::size_t> panels;
        // The size stands for no manager found yet, and the condition in the loop keeps the first
        // match. In a scene without a tagged object it stays at the size, which is above every
        // panel index.
        std::size_t manager = roots.size();
        for (std::size_t i = 0; i < roots.size(); ++i) {
            if (roots[i]->find<SettingPanelGernalScript>()) panels.push_back(i);
            if (manager == roots.size() &&
                holds(roots[i], [](SceneObject& o) { return o.tag() == "Manager"; }))
                manager = i;
        }
        const bool wanted =
            scene != scenes::kLoading && scene != scenes::kMiniGame1 && scene != scenes::kMiniGame2;
        if (!wanted) {
            EXPECT_TRUE(panels.empty()) << name;
            continue;
        }
        // Has to be an ASSERT: with no panel found, panels[0] below would read past the end of an
        // empty vector.
        ASSERT_EQ(panels.size(), 1u) << name;
        EXPECT_LT(panels[0], manager) << name << ": the panel comes before the manager";
        auto& p = roots[panels[0]]->get<SettingPanelGernalScript>();
        EXPECT_EQ(engine::spriteName(p.settingsSp), "setting") << name;
        EXPECT_EQ(engine::spriteName(p.soundOnSp), "music on") << name;
        EXPECT_EQ(engine::spriteName(p.musicOnSp), "sound on") << name;
    }
}

}  // namespace
}  // namespace game
