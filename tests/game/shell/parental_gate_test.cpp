#include "game/shell/parental_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/scenario_host.h"
#include "engine/content/content.h"
#include "engine/core/binding.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/shell/main_manager.h"
#include "game/shell/selection_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

// Written out here, not taken from the gate: the words a grown-up reads for each digit.
const char* const kWords[] = {"zero", "one", "two",   "three", "four",
                              "five", "six", "seven", "eight", "nine"};

struct ParentalGateTest : testing::GameFixture {
    ParentalGate& gate() { return find("/ParentalGate").get<ParentalGate>(); }
    SceneObject& key(int digit) {
        return find("/ParentalGate/Gate/Panel/Keys/Key" + std::to_string(digit));
    }
    MainManager& menu() { return find("/Managers/MainManager").get<MainManager>(); }
    int passed = 0, refused = 0;
    void ask(engine::Component& asker) {
        ParentalGate::ask(
            asker, [this] { ++passed; }, [this] { ++refused; });
    }
    void menuUp() {
        start();
        confirmPrivacy();
        seconds(3.5f);
    }
};

TEST_F(ParentalGateTest, EachOpeningAsksThreeDifferentDigitsInWordsANewSetEachTime) {
    menuUp();
    std::set<std::vector<int>> sets;
    for (int round = 0; round < 30; ++round) {
        ask(menu());
        ASSERT_TRUE(gate().isOpen());
        const auto asked = gate().asked();
        std::set<int> distinct(asked.begin(), asked.end());
        EXPECT_EQ(distinct.size(), 3u);
        std::string words;
        for (int d : asked) {
            ASSERT_GE(d, 0);
            ASSERT_LE(d, 9);
            words += std::string(words.empty() ? "" : ", ") + kWords[d];
        }
        EXPECT_EQ(find("/ParentalGate/Gate/Panel/Prompt").get<engine::Text>().text,
                  "Grown-ups, please tap\n" + words);
        sets.insert({asked.begin(), asked.end()});
        tap(find("/ParentalGate/Gate/Panel/Close"));
        ASSERT_FALSE(gate().isOpen());
        frames(7);  // the menu's particles draw between two openings, as a person's pause would
    }
    EXPECT_GT(sets.size(), 20u) << "the same few questions come back";
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(refused, 30);
}

TEST_F(ParentalGateTest, OnlyTheThreeRightKeysInOrderLetThroughAndAnythingElseClosesIt) {
    // How the grown-up (or a child) goes on after opening: the keys tapped, by their place in the
    // asked set (-1: a digit not asked), then the close button or the backdrop.
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* closeWith;  // nullptr: nothing more
        int passed;
    };
    const std::vector<Case> cases = {
        {"the right three", {0, 1, 2}, nullptr, 1},
        {"a wrong first key", {-1}, nullptr, 0},
        {"a wrong second key", {0, -1}, nullptr, 0},
        {"a wrong last key", {0, 1, -1}, nullptr, 0},
        {"the third digit in the second place", {0, 2}, nullptr, 0},
        {"the first digit twice", {0, 0}, nullptr, 0},
        {"two right keys, then the close button", {0, 1}, "Panel/Close", 0},
        {"one right key, then beside the panel", {0}, "Backdrop", 0},
    };
    menuUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        passed = refused = 0;
        ask(menu());
        const auto asked = gate().asked();
        int wrong = 0;
        while (std::find(asked.begin(), asked.end(), wrong) != asked.end())
            ++wrong;
        for (int place : c.keys) {
            ASSERT_TRUE(gate().isOpen());
            tap(key(place < 0 ? wrong : asked[static_cast<std::size_t>(place)]));
        }
        if (c.closeWith) {
            ASSERT_TRUE(gate().isOpen());
            tap(find(std::string("/ParentalGate/Gate/") + c.closeWith));
        }
        EXPECT_FALSE(gate().isOpen());
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(refused, 1 - c.passed);
        // A key reaching the closed gate does nothing, and nothing runs twice.
        gate().Key(asked[0]);
        EXPECT_EQ(passed + refused, 1);
    }
}

TEST_F(ParentalGateTest, AGateAlreadyOpenKeepsItsQuestionAndItsCaller) {
    menuUp();
    ask(menu());
    const auto first = gate().asked();
    int second = 0;
    ParentalGate::ask(menu(), [&] { ++second; });
    EXPECT_EQ(gate().asked(), first);
    answerGate();
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(ParentalGateTest, TheBuildSettingDecidesAndWithoutAGateNothingLeaves) {
    struct Case {
        const char* scene;
        std::optional<std::string> setting;  // nothing: as shipped
        int passedAtOnce;
        bool opens;
        int errors;
    };
    for (const Case& c :
         {Case{"0MainScene", std::nullopt, 0, true, 0}, Case{"0MainScene", "true", 0, true, 0},
          Case{"0MainScene", "false", 1, false, 0}, Case{"0MainScene", "maybe", 0, true, 1},
          Case{"2SelectionScene", std::nullopt, 0, false, 1},
          Case{"2SelectionScene", "false", 1, false, 0}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.setting.value_or("as shipped"));
        start(c.scene);
        if (c.setting) host->content().overrideBuildSetting("parentalGate", *c.setting);
        passed = refused = 0;
        const auto mark = e().log().nextSequence();
        engine::Component* asker = e().activeSceneName() == "0MainScene"
                                       ? static_cast<engine::Component*>(&menu())
                                       : e().findObjectOfType<SelectionManager>();
        ASSERT_NE(asker, nullptr);
        ask(*asker);
        EXPECT_EQ(passed, c.passedAtOnce);
        EXPECT_EQ(refused, 0);
        ParentalGate* g = e().findObjectOfType<ParentalGate>();
        EXPECT_EQ(g && g->isOpen(), c.opens);
        int errors = 0;
        for (const auto& line : e().log().lines())
            if (line.sequence >= mark && line.level == engine::LogLevel::Error) ++errors;
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(ParentalGateTest, TheKeypadShowsEachDigitOnItsOwnKeyAndTakesEveryPressOverTheMenu) {
    menuUp();
    ask(menu());
    auto& ui = e().module<engine::UiSystem>();
    for (int d = 0; d <= 9; ++d) {
        SCOPED_TRACE(d);
        SceneObject& k = key(d);
        const engine::Sprite& picture = k.get<engine::Image>().sprite;
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->missing);
        EXPECT_NE(picture->path.find("gate/digit_" + std::to_string(d) + "."), std::string::npos)
            << picture->path;
        const auto& click = k.get<engine::Button>().onClick;
        ASSERT_EQ(click.size(), 1u);
        EXPECT_EQ(click[0].method, "Key");
        EXPECT_EQ(std::get<int>(click[0].argument), d);
        engine::Graphic* hit = ui.hitTest(app::screenPointOf(e(), k));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(engine::UiSystem::pressHandler(*hit), &k);
    }
    // Every menu button, the consent card's and the settings gear lie under the backdrop.
    for (const char* path : {"/Canvas/PlayButton", "/Canvas/CanvasButtons/StoreButton",
                             "/Canvas/CanvasButtons/PrivacyButton", "/SettingsPanel/SettingsButton",
                             "/ConsentCanvas/ConsentPanel/Accept"}) {
        SCOPED_TRACE(path);
        engine::Graphic* hit = ui.hitTest(app::screenPointOf(e(), find(path)));
        ASSERT_NE(hit, nullptr);
        const SceneObject* handler = engine::UiSystem::pressHandler(*hit);
        if (!handler) handler = &hit->object();
        bool inGate = false;
        for (const SceneObject* o = handler; o; o = o->parent())
            inGate = inGate || o == &find("/ParentalGate");
        EXPECT_TRUE(inGate) << handler->name();
    }
}

}  // namespace
}  // namespace game
