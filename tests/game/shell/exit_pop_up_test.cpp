/*
 * Drives the menu's exit box with scripted back key presses and screen taps, then reads the
 * outcome from the active state of objects, the log, the sound channel and the device's quit
 * request. Most tests confirm the privacy notice first, because the back key does nothing while it
 * is up. Opening the box hides the play and rate buttons, and answering no brings them back. Log
 * lines are counted from a mark taken before the key press, so earlier output does not matter.
 */
#include "game/shell/exit_pop_up.h"

#include <gtest/gtest.h>

#include "app/scenario_host.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/device.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/shell/scene_flow.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

struct ExitPopUpTest : testing::GameFixture {
    SceneObject& box() { return find("/ExitCanvas/ExitPopBg"); }
    SceneObject& dimming() { return find("/ExitCanvas/BlackTexture"); }
    SceneObject& play() { return find("/Canvas/PlayButton"); }
    SceneObject& rate() { return find("/Canvas/CanvasButtons/StoreButton"); }
    engine::ScriptedInput& keys() { return *host->input().scripted(); }
    void back() {
        keys().back();
        frames(2);  // down in one frame, up in the next
    }
    // True only when the box and the dimming are both up. A false result can therefore hide one
    // that stayed behind, which is why the first test checks the two separately after no.
    bool shown() { return box().activeSelf() && dimming().activeSelf(); }
    int opened(std::uint64_t since) { return logCount("Exit Button Pressed", since); }
};

TEST_F(ExitPopUpTest, TheBackKeyOpensTheBoxOnceAndNoClosesItAndBringsTheButtonsBack) {
    start();
    confirmPrivacy();
    seconds(3.5f);  // the menu's buttons are out
    EXPECT_FALSE(shown());
    // Both starting values are taken before the press, so the checks measure what this press adds
    // and not what starting the menu logged or played.
    const auto mark = e().log().nextSequence();
    const int clicks = channel("effectSource").playOperations;
    back();
    EXPECT_TRUE(shown());
    EXPECT_FALSE(play().activeSelf());
    EXPECT_FALSE(rate().activeSelf());
    EXPECT_EQ(opened(mark), 1);
    EXPECT_EQ(channel("effectSource").playOperations, clicks + 1);
    back();
    EXPECT_EQ(opened(mark), 1) << "once: the box is already up";

    tap(find("/ExitCanvas/ExitPopBg/NoButton"));
    EXPECT_FALSE(box().activeSelf());
    EXPECT_FALSE(dimming().activeSelf());
    EXPECT_TRUE(play().activeSelf());
    EXPECT_TRUE(rate().activeSelf());
    EXPECT_FALSE(host->device().quitRequested());
    // Opening a second time shows that no also reset whatever kept the second press from counting.
    back();
    EXPECT_TRUE(shown()) << "again after no";
}

TEST_F(ExitPopUpTest, YesEndsTheApp) {
    start();
    confirmPrivacy();
    back();
    tap(find("/ExitCanvas/ExitPopBg/YesButton"));
    EXPECT_TRUE(host->device().quitRequested());
}

TEST_F(ExitPopUpTest, AKeyHeldWhileNoIsPressedDoesNotReopenTheBox) {
    start();
    confirmPrivacy();
    // The key goes down and stays down, unlike in back(), so the box has to open on the press and
    // not on the release.
    keys().backDown();
    frames(1);
    ASSERT_TRUE(shown());
    // Half a second of holding passes before the answer, so the press is long over when no is
    // tapped.
    frames(30);
    tap(find("/ExitCanvas/ExitPopBg/NoButton"));
    frames(30);
    EXPECT_FALSE(shown()) << "the key is still down, but it went down before";
    keys().backUp();
    // The release is tested as well: letting go of the key must not count as a new press.
    frames(2);
    EXPECT_FALSE(shown());
}

TEST_F(ExitPopUpTest, NothingHappensUnderThePrivacyNoticeOrAwayFromTheMenu) {
    start();  // a first run: the privacy notice is up
    const auto mark = e().log().nextSequence();
    back();
    EXPECT_FALSE(shown());
    EXPECT_EQ(opened(mark), 0);

    confirmPrivacy();
    // The mark from before the notice is kept, so the final count of zero covers the notice and
    // these four scenes together.
    for (std::string_view scene : {scenes::kSelection, scenes::kLoading,
                                   scenes::kAssemblingRoadRoller, scenes::kMiniGame1}) {
        e().loadScene(scene);
        frames(1);
        back();
        // The wait gives a delayed scene change or quit time to show before the checks.
        seconds(0.5f);
        EXPECT_EQ(e().activeSceneName(), scene);
        EXPECT_FALSE(host->device().quitRequested()) << scene;
    }
    EXPECT_EQ(opened(mark), 0);
}

TEST_F(ExitPopUpTest, WithoutPlayAndRateButtonsTheBoxStillOpensAndCloses) {
    start();
    confirmPrivacy();
    auto* exit = e().findObjectOfType<ExitPopUp>();
    // Both references are cleared after the menu has started, so opening and closing each have to
    // cope with null.
    exit->playOfMainPage = nullptr;
    exit->rateOfMainPage = nullptr;
    const auto mark = e().log().nextSequence();
    back();
    EXPECT_TRUE(shown());
    // The handler is called directly, which leaves the tap and hit testing out of this case.
    exit->NoButton();
    EXPECT_FALSE(shown());
    EXPECT_EQ(e().log().count(engine::LogLevel::Error, mark), 0u);
}

TEST_F(ExitPopUpTest, TheBoxLiesAboveTheSettingsPanel) {
    start();
    confirmPrivacy();
    SceneObject& gear = find("/SettingsPanel/SettingsButton");
    tap(gear);
    seconds(0.5f);  // the options are out and the masking layer is up
    back();
    ASSERT_TRUE(shown());
    auto& ui = e().module<engine::UiSystem>();
    // Two of these points belong to the settings panel and must be covered by the exit canvas; the
    // third is the no button, which must not be covered by the settings panel's masking layer.
    for (const char* path : {"/SettingsPanel/SettingsButton", "/ExitCanvas/ExitPopBg/NoButton",
                             "/SettingsPanel/SettingsButton/SoundButton"}) {
        SceneObject& o = find(path);
        engine::Graphic* hit = ui.hitTest(app::screenPointOf(e(), o));
        ASSERT_NE(hit, nullptr) << path;
        // Whatever part of the exit canvas is hit will do, be it the dimming or the box.
        EXPECT_TRUE(hit->object().path().starts_with("/ExitCanvas")) << path;
    }
}

}  // namespace
}  // namespace game
