/*
 * Checks how the engine swaps scenes: when a requested change happens, in what order the leaving
 * objects go, what survives, and what a failed load leaves behind. The fixture registers three
 * scenes whose Recorder scripts write their hooks into a shared journal; tests request a scene,
 * run frames and compare the lines. A request only takes hold in the next runFrame or runFor, so a
 * test must run one before looking at the new scene. Keeper and Onlooker keep static pointers that
 * outlive a single test and have to be reset.
 */
#include <gtest/gtest.h>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "tests/engine/core/recorder.h"

namespace engine {
namespace {

using testing::addRecorder;
using testing::Journal;
using testing::Recorder;
using Lines = std::vector<std::string>;

// A service that keeps itself across scene changes and counts what reaches it.
class Keeper : public Script {
public:
    // Shared by all tests in the process; the first Keeper to wake claims it, and the fixture
    // clears it before each test.
    static inline Ref<Keeper> instance{"Keeper.instance"};
    int calls = 0;
    int steps = 0;
    static void describe(ScriptType<Keeper>& t) { t.method("Call", &Keeper::Call); }
    void Call() { ++calls; }
    // Never finishes by itself, so it stays in the engine's list of sequences for as long as its
    // script does.
    Sequence counting() {
        for (;;) {
            co_await seconds(0.1f);
            ++steps;
        }
    }

protected:
    void onAwake() override {
        // Returning here also skips keepAcrossScenes, so a second Keeper goes away with the scene
        // that made it.
        if (instance) return;  // the copy in a reloaded scene stays unregistered
        instance = this;
        engine().keepAcrossScenes(object());
    }
};

// journal is declared after the engine and is therefore destroyed first, which sets Recorder's
// pointer to null; a hook that fires while the engine is torn down then writes nothing.
struct SceneTest : ::testing::Test {
    Engine e;
    Journal journal;
    SceneTest() {
        e.log().setEcho(false);
        Keeper::instance = nullptr;
        e.scenes().add("Menu", [](Engine& en) {
            en.createObject("Sound").add<Keeper>();
            addRecorder(en.createObject("MenuThing"), "menu");
        });
        e.scenes().add("Play",
                       [](Engine& en) { addRecorder(en.createObject("PlayThing"), "play"); });
        // Throws after one object has been made, to leave a half-built scene for the engine to
        // discard.
        e.scenes().add("Broken", [](Engine& en) {
            addRecorder(en.createObject("Half"), "half");
            throw std::runtime_error("/objects/3/components/0: unknown component type 'Sprit'");
        });
    }
};

TEST_F(SceneTest, ASceneChangeTakesEffectAfterTheFrame) {
    e.loadScene("Menu");
    EXPECT_EQ(e.activeSceneName(), "");
    e.runFrame();
    EXPECT_EQ(e.activeSceneName(), "Menu");
    // Drops the lines from Menu's arrival so that the next take shows the swap alone.
    journal.take();

    e.loadScene("Play");
    EXPECT_TRUE(e.sceneChangePending());
    EXPECT_NE(e.find("/MenuThing"), nullptr);
    e.runFrame();
    EXPECT_EQ(e.activeSceneName(), "Play");
    // There is no menu:frame: the swap comes before the frame hooks of this run, and the new scene
    // gets its start and first frame in the same call.
    EXPECT_EQ(journal.take(), (Lines{"menu:disable", "menu:destroy", "play:awake", "play:enable",
                                     "play:start", "play:frame"}));
    EXPECT_EQ(e.find("/MenuThing"), nullptr);
    EXPECT_NE(e.find("/Sound"), nullptr) << "the survivor stays";
}

// Looks around as its object goes: which roots a lookup by path and a walk still find, and
// whether a reference to the first root still holds.
class Onlooker : public Script {
public:
    // Must point to a live vector whenever an Onlooker is destroyed, as onDestroy writes through
    // it without a check.
    static inline std::vector<std::string>* seen = nullptr;
    Ref<SceneObject> first;

protected:
    void onDestroy() override {
        std::string s = object().name() + " sees";
        // The lookup needs the leading slash, while path + 1 skips it for the text, so "/C" is
        // reported as "C".
        for (const char* path : {"/A", "/B", "/C", "/D"})
            if (engine().find(path)) s += std::string(" ") + (path + 1);
        int walked = 0;
        engine().forEachObject([&](SceneObject&) { ++walked; }, true);
        s += " walks " + std::to_string(walked);
        s += first ? " first held" : " first gone";
        seen->push_back(s);
    }
};

// The leaving scene goes root by root, first to last: each root's objects are all disabled,
// then all destroyed, before the next root's; what a callback adds or moves on the way goes too.
TEST_F(SceneTest, TheLeavingSceneGoesRootByRootInOrder) {
    std::vector<std::string> seen;
    Onlooker::seen = &seen;
    e.scenes().add("Roots", [](Engine& en) {
        SceneObject& a = en.createObject("A");
        addRecorder(a, "a");
        SceneObject& b = en.createObject("B");
        addRecorder(b, "b");
        addRecorder(en.createObject("B1", &b), "b1");
        // addRecorder returns the script, so object() leads back to C to give it a second one that
        // refers to A.
        addRecorder(en.createObject("C"), "c").object().add<Onlooker>().first = &a;
        addRecorder(en.createObject("D"), "d").object().add<Onlooker>().first = &a;
    });
    e.loadScene("Roots");
    e.runFrame();
    journal.take();
    e.loadScene("Play");
    e.runFrame();
    // B shows the grouping: b and its child b1 are both disabled before either is destroyed, and C
    // is not touched until then.
    EXPECT_EQ(journal.takeWithoutFrames(),
              (Lines{"a:disable", "a:destroy", "b:disable", "b1:disable", "b:destroy", "b1:destroy",
                     "c:disable", "c:destroy", "d:disable", "d:destroy", "play:awake",
                     "play:enable", "play:start"}));
    // The new scene is not the active one yet while the old one goes.
    EXPECT_EQ(seen, (Lines{"C sees C D walks 2 first gone", "D sees D walks 1 first gone"}));
    EXPECT_EQ(e.find("/C"), nullptr);
    EXPECT_NE(e.find("/PlayThing"), nullptr);
    Onlooker::seen = nullptr;
}

TEST_F(SceneTest, SurvivorsKeepTheirStateCallsAndSequencesWhileTheLeavingSceneLosesTheirs) {
    e.loadScene("Menu");
    e.runFrame();
    Keeper& k = *Keeper::instance;
    // Keeper and the menu script each get a delayed call and a sequence, all due within the second
    // run below, so only the scene change can explain which of them never fire.
    k.callLater("Call", 0.5f);
    k.startSequence(k.counting());
    auto& menuScript = e.find("/MenuThing")->get<Recorder>();
    menuScript.callLater("Ping", 0.5f);
    // The script is passed as a parameter because the coroutine outlives this temporary lambda; a
    // capture would dangle after the first co_await.
    menuScript.startSequence([](Recorder& r) -> Sequence {
        co_await seconds(0.3f);
        r.note("late");
    }(menuScript));

    e.loadScene("Play");
    e.runFor(1.0f);
    EXPECT_EQ(k.calls, 1);
    // One second at 0.1 s a step gives about ten; nine leaves room for waits that end on frame
    // boundaries.
    EXPECT_GE(k.steps, 9);
    for (const auto& l : journal.take()) {
        EXPECT_NE(l, "menu:Ping");
        EXPECT_NE(l, "menu:late");
    }
    // Keeper's call has run and the menu's was dropped with its object; the one sequence left is
    // the endless counting().
    EXPECT_EQ(e.delayedCalls().size(), 0u);
    EXPECT_EQ(e.sequences().size(), 1u);
}

TEST_F(SceneTest, ReloadingASceneLeavesTheRegisteredSurvivorAlone) {
    e.loadScene("Menu");
    e.runFrame();
    Keeper* first = Keeper::instance.get();
    // An arbitrary mark: a replaced or reset Keeper would show 0 instead of 7.
    first->calls = 7;
    e.loadScene("Play");
    e.runFrame();
    e.loadScene("Menu");
    e.runFrame();
    EXPECT_EQ(Keeper::instance.get(), first);
    EXPECT_EQ(first->calls, 7);
    EXPECT_EQ(e.findObjectsOfType<Keeper>().size(), 2u) << "the new copy lives with its scene";
    e.loadScene("Play");
    e.runFrame();
    EXPECT_EQ(e.findObjectsOfType<Keeper>().size(), 1u);
}

TEST_F(SceneTest, UnknownOrBrokenScenesLeaveTheGameWhereItIs) {
    e.loadScene("Menu");
    e.runFrame();
    journal.take();
    // Log checks below start from this number, so entries from loading Menu don't count.
    auto mark = e.log().nextSequence();

    // An unknown name is refused at once and leaves nothing pending, whereas Broken is accepted
    // and fails only when runFrame builds it.
    e.loadScene("Nowhere");
    EXPECT_FALSE(e.sceneChangePending());
    e.loadScene("Broken");
    e.runFrame();
    EXPECT_EQ(e.activeSceneName(), "Menu");
    EXPECT_NE(e.find("/MenuThing"), nullptr);
    EXPECT_EQ(e.find("/Half"), nullptr);
    // Menu was not even disabled, so the new scene has to build successfully before the old one is
    // taken down.
    EXPECT_EQ(journal.take(), (Lines{"menu:frame"})) << "the half-built scene never woke";
    EXPECT_TRUE(e.log().contains("cannot load scene 'Nowhere': no such scene", mark));
    EXPECT_TRUE(e.log().contains(
        "scene 'Broken' failed to load: /objects/3/components/0: unknown component type 'Sprit'",
        mark));
    EXPECT_EQ(e.log().count(LogLevel::Error, mark), 2u);
    // A further frame shows that the failed load is not tried again.
    e.runFrame();
    EXPECT_EQ(journal.take(), (Lines{"menu:frame"}));
}

TEST_F(SceneTest, ObjectsMadeDuringADeferralWakeTogetherAfterTheirFieldsAreSet) {
    e.runFrame();
    {
        // The guard needs a name to last until the closing brace, where the held-back hooks run.
        // addRecorder sets the label after adding the script, so waking at once would write
        // "?:awake" instead of "a:awake".
        auto defer = e.deferLifecycle();
        auto& a = e.createObject("A");
        addRecorder(a, "a");
        addRecorder(e.createObject("B", &a), "b");
        EXPECT_TRUE(journal.take().empty());
    }
    // Each object is awakened and enabled before the next, parent first; start is absent because
    // no frame has run since.
    EXPECT_EQ(journal.take(), (Lines{"a:awake", "a:enable", "b:awake", "b:enable"}));
}

}  // namespace
}  // namespace engine
