/*
 * Feeds short command texts to the scenario runner and checks its result code, its printed report
 * and the calls it makes on a recording host. The host owns a real engine whose one scene is built
 * in code, so object references in a scenario resolve against live objects once launch() has
 * loaded it and run a frame. A test starts with a new host and output stream, but several runs
 * inside one test share them, so calls, settings and engine frames add up. The static field of the
 * script outlives the fixtures and is therefore set back before a run.
 */
#include "engine/automation/scenario.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// Gives scenario references something of different shapes to resolve: a static value, a single
// object, a list of objects and a text.
class Board : public Script {
public:
    // Being static, it is shared by every Board in the process and keeps its value from one test
    // to the next, which is why ScenarioTest::run() resets it.
    static inline bool ready = false;
    Ref<SceneObject> panel;
    std::vector<Ref<SceneObject>> slots;
    int taps = 0;
    std::string title = "menu";
    static void describe(ScriptType<Board>& t) {
        // These strings are the names a scenario writes after "Board.", so renaming one breaks the
        // texts that say `Board.panel` or `Board.slots[2]`.
        t.field("ready", &Board::ready)
            .field("panel", &Board::panel)
            .field("slots", &Board::slots)
            .field("title", &Board::title);
    }

protected:
    void onFrame() override {
        // Equality, not "at least", keeps this to one line at frame 30. The scenario that expects
        // "Board woke" waits a second first so that the frame is reached.
        if (time().frameCount() == 30) log().info("Board woke up");
    }
};

// A host that knows no input or audio backends: it records what the scenario asked.
class FakeHost : public ScenarioHost {
public:
    Engine e;
    std::map<std::string, int> settings;
    std::vector<std::string> calls;
    // Splits the recorded setting writes into those made before and those made after launch; tests
    // also read it to prove that a refused scenario never got as far as launching.
    bool launched = false;

    // Registers the types that the scenario texts name, then the builder of the Menu scene. No
    // object exists until launch() loads that scene, and a later `load Menu` goes through the same
    // builder.
    FakeHost() {
        e.log().setEcho(false);
        registerType<Board>();
        registerType<Text>();
        registerType<Camera>();
        e.scenes().add("Menu", [](Engine& en) {
            auto& cam = en.createObject("Main Camera");
            cam.setTag("MainCamera");
            cam.add<Camera>();
            auto& root = en.createObject("Root");
            auto& board = root.add<Board>();
            auto& panel = en.createObject("Panel", &root);
            // The tap test expects this point at 1060,740 on the screen and other tests expect
            // `position ... 1 2`, so it cannot be moved alone.
            panel.transform().setPosition({1, 2, 0});
            board.panel = &panel;
            // The three equal names are intended: `Slot#2` has to pick the third one, `slots[3]`
            // has to be absent and `slots[7]` has to be answered with "has 3 elements".
            for (int i = 0; i < 3; ++i)
                board.slots.emplace_back(&en.createObject("Slot", &panel));
            // Sits under the third slot so that one object can be reached as
            // `/Root/Panel/Slot#2/Deep`, `Board.slots[2]/0` and `Board.panel/2/0`.
            en.createObject("Deep", &board.slots[2].require());
            // Created after the slots, which keeps them as children 0 to 2 of the panel; an
            // earlier caption would shift `Board.panel/2/0` to another slot.
            auto& caption = en.createObject("Caption", &panel);
            caption.add<Text>().text = "two\nlines";
            // A disabled element lets `expect enabled ... Text false` hold, while `expect text`
            // must still read its text.
            caption.get<Text>().setEnabled(false);
        });
    }
    Engine& engine() override { return e; }
    // The frame run here counts towards the engine's frame counter, so a scenario's own frames
    // start from one, not from zero.
    void launch() override {
        launched = true;
        e.loadScene("Menu");
        e.runFrame();
    }
    // Notes the phase as well as the key, for example "setting ConsentSet before launch", so a
    // test can check the order of settings and launch without a clock.
    void writeSetting(const std::string& k, int v) override {
        settings[k] = v;
        calls.push_back("setting " + k + (launched ? " after" : " before") + " launch");
    }
    // A key that was not written gives no value instead of 0, which lets `expect setting ...
    // absent` differ from a setting of zero.
    std::optional<int> readSetting(const std::string& k) override {
        auto it = settings.find(k);
        return it == settings.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void setNetwork(const std::string& r) override { calls.push_back("network " + r); }
    void setAdFill(bool f) override { calls.push_back(std::string("fill ") + (f ? "on" : "off")); }
    void setAdLatency(float) override {}
    std::string advertShowing() override { return "none"; }
    // Refusing here while advertShowing() answers "none" leaves `ad watch` nothing to succeed on,
    // which the runtime failure test relies on.
    bool watchAdvert() override { return false; }
    bool closeAdvert() override { return false; }
    int adRequests(const std::string&) override { return 0; }
    std::optional<std::map<std::string, std::string>> lastAdExtras(const std::string&) override {
        return std::nullopt;
    }
    bool adConsent() override { return consent; }
    bool consent = false;
    void pointerDown(Vec2 p) override {
        // The conversion to int drops the fraction, so the recorded text holds whole pixels such
        // as "1060,740" and can be compared as a string.
        calls.push_back("down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void pointerMove(Vec2) override { calls.push_back("move"); }
    void pointerUp(Vec2) override { calls.push_back("up"); }
    void backKey() override { calls.push_back("back"); }
    bool quitRequested() override { return quit; }
    bool quit = false;
    SourceState sourceState(Component&) override { return {}; }
    Vec2 screenPointOf(SceneObject& o) override {
        // Needs the main camera of the Menu scene, so it can be called only after launch() has
        // built that scene.
        Vec3 s = Camera::main(e)->worldToScreenPoint(o.transform().position());
        return {s.x, s.y};
    }
    bool screenshot(const std::string&, std::string& error) override {
        error = "no renderer";
        return false;
    }
};

// Holds the host and the report stream for one test. The stream gathers the output of successive
// runs, so tests that look at a later report empty it first.
struct ScenarioTest : ::testing::Test {
    FakeHost host;
    std::ostringstream out;
    // Makes a new runner for each call over the same host: marks and other runner state start
    // afresh, while the engine, the settings and the recorded calls carry over.
    ScenarioRunner::Result run(const std::string& source) {
        Board::ready = false;
        ScenarioRunner runner(host, out);
        return runner.runSource(source);
    }
};

TEST_F(ScenarioTest, MalformedLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* source;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"wait 1\ntapp /Root\n", "line 2: tapp /Root\n  malformed: unknown command 'tapp'"},
        {"# comment\n\nwait soon\n",
         "line 3: wait soon\n  malformed: expected a number, found 'soon'"},
        {"expect active /Root maybe\n", "expected true|false, found 'maybe'"},
        {"drag /A /B over 1\n", "expected 'to', found '/B'"},
        {"expect position /Root 1\n", "expected a number, found ''"},
        {"tap Board\n", "'Board' is not an object reference: expected Type.field"},
        {"expect ad requests popup 1\n",
         "expected banner|interstitial|rewarded|video, found 'popup'"},
        {"wait 1 2\n", "unexpected '2' at the end"},
        {"expect sceen 0MainScene\n", "unknown expectation 'sceen'"},
        {"tap @Board.(\"x\")\n", "expected @Type.method"},
        // Numbers are checked for range before anything runs.
        {"wait 1e39\n", "expected seconds from 0 to 3600, found '1e39'"},
        {"wait nan\n", "expected a number, found 'nan'"},
        {"wait inf\n", "expected a number, found 'inf'"},
        {"wait -5\n", "expected seconds from 0 to 3600, found '-5'"},
        {"wait 1e12\n", "expected seconds from 0 to 3600, found '1e12'"},
        {"frames -1\n", "expected a whole number of frames from 0 to 216000, found '-1'"},
        {"frames 2147483647\n", "from 0 to 216000, found '2147483647'"},
        {"frames 1.5\n", "from 0 to 216000, found '1.5'"},
        {"ads latency 7200\n", "expected seconds from 0 to 3600"},
        {"move /Root over 1e9\n", "expected seconds from 0 to 3600"},
        {"expect alpha /Root 1e39\n", "expected a number from"},
        {"expect angle /Root 1e39\n", "expected a number from"},
        {"expect position /Root -1e39 0\n", "expected a number from"},
        {"expect scale /Root 3.5e38 1 1\n", "expected a number from"},
        {"expect position /Root 1 nan\n", "expected a number, found 'nan'"},
        {"expect starts loopSource -1\n", "from 0 to 2147483647, found '-1'"},
        {"setting A 99999999999\n", "from -2147483648 to 2147483647"},
        {"expect field Board.title "
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\n",
         "the value nests deeper than 32 levels"},
        {"expect ad popup\n", "expected showing|requests|last-request|consent, found 'popup'"},
        {"expect ad last-request banner has npa\n", "expected KEY=VALUE or no-extras"},
        {"expect quit maybe\n", "expected true|false, found 'maybe'"},
        {"expect enabled /Root Board\n", "expected true|false, found ''"},
        {"load\n", "expected a scene name"},
        {"spawn\n", "expected a prefab name"},
    };
    for (const auto& c : cases) {
        out.str("");
        EXPECT_EQ(run(c.source), ScenarioRunner::Malformed) << c.source;
        EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
    }
    // One host serves the whole table, so a launch caused by any single row would still show here.
    EXPECT_FALSE(host.launched) << "nothing runs when a line is malformed";
}

// Both inputs go far past a limit of 32: 10,000 links in the first, 100,000 open brackets in the
// second. The refusal has to come while reading, since following such depth by recursion could use
// up the stack.
TEST_F(ScenarioTest, ALongChainOfLinksIsRefusedBeforeAnythingRuns) {
    std::string chain = "/Root";
    for (int i = 0; i < 10000; ++i)
        chain += ">Board.panel";
    EXPECT_EQ(run("tap " + chain + "\n"), ScenarioRunner::Malformed);
    // The chain alone is 120,005 characters long (5 for "/Root", 12 for each link), so a failure
    // prints just its start.
    EXPECT_NE(out.str().find("more than 32 '>' links"), std::string::npos)
        << out.str().substr(0, 200);
    out.str("");
    std::string deep = "expect field Board.title ";
    for (int i = 0; i < 100000; ++i)
        deep += "[";
    EXPECT_EQ(run(deep + "\n"), ScenarioRunner::Malformed);
    EXPECT_FALSE(host.launched);
}

TEST_F(ScenarioTest, TextEnabledQuitConsentAndLoadHoldOnTheRightValueAndFailOnAWrongOne) {
    struct Case {
        const char* line;
        bool holds;
    };
    // The doubled backslash leaves `\n` as two characters in the scenario text; the runner turns
    // them into the line break that the caption really holds. Rows that do not hold must end as
    // Failed, not Malformed: they are well written but untrue.
    const Case cases[] = {
        {"expect text /Root/Panel/Caption \"two\\nlines\"", true},
        {"expect text /Root/Panel/Caption \"two lines\"", false},
        {"expect text /Root/Panel \"two\\nlines\"", false},  // no text element
        {"expect enabled /Root Board true", true},
        {"expect enabled /Root/Panel/Caption Text false", true},
        {"expect enabled /Root/Panel/Caption Text true", false},
        {"expect enabled /Root Camera true", false},  // no such component there
        {"expect quit false", true},
        {"expect quit true", false},
        {"expect ad consent false", true},
        {"expect ad consent true", false},
        {"load Menu", true},
        {"load Nowhere", false},
    };
    for (const auto& c : cases) {
        out.str("");
        const auto result = run(std::string(c.line) + "\n");
        EXPECT_EQ(result, c.holds ? ScenarioRunner::Passed : ScenarioRunner::Failed)
            << c.line << "\n"
            << out.str();
        if (!c.holds) {
            // Searching backwards from position 0 can match only at the very start, so this means
            // "begins with". The line is 1 because each scenario here is a single line.
            EXPECT_EQ(out.str().rfind("line 1: ", 0), 0u) << out.str();
        }
    }
    // Changed after the table, whose rows expect the host's starting values of false for both quit
    // and consent.
    host.quit = true;
    EXPECT_EQ(run("expect quit true\n"), ScenarioRunner::Passed) << out.str();
    host.consent = true;
    EXPECT_EQ(run("expect ad consent true\n"), ScenarioRunner::Passed) << out.str();
}

TEST_F(ScenarioTest, AFalseExpectationStopsTheRunAtItsLine) {
    EXPECT_EQ(run("wait 0.1\nexpect scene Menu\nexpect scene Loading  # deliberately false\nexpect "
                  "scene Menu\n"),
              ScenarioRunner::Failed);
    // The whole report is compared, so the fourth line, which would hold, must add nothing to it,
    // and the trailing comment must be kept in the quoted line.
    EXPECT_EQ(out.str(),
              "line 3: expect scene Loading  # deliberately false\n  expected: scene Loading\n  "
              "found: scene Menu\n");
}

TEST_F(ScenarioTest, ObjectReferencesResolveEveryWay) {
    const char* scenario = R"(
setting ConsentSet 1
expect same /Root/Panel Board.panel
expect same Board.slots[2] /Root/Panel/Slot#2
expect same Board.slots[2]/0 /Root/Panel/Slot#2/Deep
expect same Board.slots[2]/Deep Board.panel/2/0
expect same /Root>Board.panel Board.panel
expect exists Board.slots[3] false
expect exists /Root/Nope false
expect position Board.panel 1 2
mark start Board.panel
expect position $start 1 2
expect field Board.title "menu"
expect field Board.ready false
expect setting ConsentSet 1
expect setting PrivacyPanelShownOnce absent
expect timescale 1
wait 1
expect log Board woke
expect nolog Board slept
)";
    EXPECT_EQ(run(scenario), ScenarioRunner::Passed) << out.str();
    // The setting stands in the first command of the scenario and must reach the host before the
    // game starts.
    EXPECT_EQ(host.calls.front(), "setting ConsentSet before launch");
}

// A page's test hooks check lines against a game driven from outside the runner: nothing is
// launched or run for them, a false line says what was expected and found, a malformed one why.
TEST_F(ScenarioTest, SingleLinesAreCheckedAgainstTheGameAsItIsWithoutLaunchingIt) {
    // The test launches the game itself and then clears the flag, so a second launch by the runner
    // would be noticed below.
    host.launch();
    host.launched = false;
    ScenarioRunner runner(host, out);
    const auto frame = host.e.clock().frameCount();
    // An empty answer means that the line holds. Otherwise the answer is one line with the parts
    // joined by "; ", unlike the several lines that a run prints.
    const struct {
        const char* line;
        const char* answer;
    } table[] = {
        {"expect scene Menu", ""},
        {"expect position Board.panel 1 2", ""},
        {"expect exists /Root/Nope false", ""},
        {"expect scene Loading", "expected: scene Loading; found: scene Menu"},
        {"expect scene", "malformed: expected a scene name"},
        {"expect scene Menu\nexpect scene Menu", "malformed: one command expected"},
        {"", "malformed: one command expected"},
    };
    for (const auto& row : table)
        EXPECT_EQ(runner.check(row.line), row.answer) << row.line;
    EXPECT_FALSE(host.launched);
    EXPECT_EQ(host.e.clock().frameCount(), frame);
    EXPECT_EQ(out.str(), "");

    std::string why;
    EXPECT_EQ(runner.find("/Root/Panel/Slot#2", why), host.e.find("/Root/Panel/Slot#2"));
    EXPECT_NE(host.e.find("/Root/Panel/Slot#2"), nullptr);
    EXPECT_EQ(runner.find("Board.panel", why)->name(), "Panel");
    EXPECT_EQ(runner.find("/Root/Nope", why), nullptr);
    EXPECT_NE(why, "");
    // Emptied so that the reason left by the previous lookup cannot pass for a new one.
    why.clear();
    EXPECT_EQ(runner.find("not an object", why), nullptr);
    EXPECT_NE(why, "");
}

TEST_F(ScenarioTest, TapsPressAndReleaseOnTheObjectsScreenPoint) {
    EXPECT_EQ(run("tap Board.panel\nnetwork none\nkey back\n"), ScenarioRunner::Passed)
        << out.str();
    // (1, 2) in world units from a camera at the origin: 960 + 100, 540 + 200.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"down 1060,740", "up", "network none", "back"}));
    EXPECT_EQ(host.e.clock().frameCount(), 4u) << "launch frame, two tap frames, one key frame";
}

// `Board.slots[7]` is well formed, and only the running scene can tell that the list is shorter,
// so the result is Failed and not Malformed.
TEST_F(ScenarioTest, RuntimeFailuresSayWhatWasMissing) {
    EXPECT_EQ(run("tap Board.slots[7]\n"), ScenarioRunner::Failed);
    EXPECT_NE(out.str().find("found: Board.slots has 3 elements"), std::string::npos) << out.str();
    out.str("");
    EXPECT_EQ(run("ad watch\n"), ScenarioRunner::Failed);
    EXPECT_NE(out.str().find("expected: an advert on screen\n  found: none"), std::string::npos)
        << out.str();
}

TEST_F(ScenarioTest, SeedRestartsTheEnginesRandomGeneratorFromThatSeed) {
    host.e.random().value();  // draws before the line must not matter
    ASSERT_EQ(run("seed 7\n"), ScenarioRunner::Passed) << out.str();
    // The expected numbers come from a second generator with the same seed. Eight draws are
    // compared because a single one out of about a thousand values could agree by chance.
    Random fresh(7);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(host.e.random().range(0, 1000), fresh.range(0, 1000));
}

}  // namespace
}  // namespace engine
