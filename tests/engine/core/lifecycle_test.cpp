/*
 * Pins down when scripts receive their hooks: waking, enabling, starting, frames, physics steps,
 * disabling and destruction, along with what happens to references and messages on the way. Most
 * tests build a scene, run frames and compare the lines that recording scripts wrote to a journal.
 * Taking the journal also empties it, so every comparison covers just what happened since the
 * previous take. Small script classes cover cases the recorder does not, such as a script that
 * destroys its own object or fails in every frame.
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

struct LifecycleTest : ::testing::Test {
    Engine e;
    Journal journal;
    LifecycleTest() { e.log().setEcho(false); }

    // Registers the builder under the name and loads that scene. Tests run a frame before they use
    // pointers that the builder fills in.
    void load(const std::string& name, SceneBuilder b) {
        e.scenes().add(name, std::move(b));
        e.loadScene(name);
    }
};

TEST_F(LifecycleTest, SceneObjectsWakeEnableThenStartBeforeTheirFirstFrame) {
    load("A", [](Engine& en) {
        auto& root = en.createObject("Root");
        addRecorder(root, "root");
        auto& child = en.createObject("Child", &root);
        addRecorder(child, "child");
        auto& hidden = en.createObject("Hidden", &root);
        hidden.setActive(false);
        addRecorder(hidden, "hidden");
        auto& off = en.createObject("Off");
        // Disabled after it was added but still inside the builder. The journal shows it waking
        // without being enabled, so hooks wait until the whole scene is built.
        addRecorder(off, "off").setEnabled(false);
    });
    e.runFrame();
    // Awake and enable come as a pair for one object before the next object's turn, while all
    // starts come before the first frame hook. The hidden object gets nothing at all.
    EXPECT_EQ(journal.take(),
              (Lines{"root:awake", "root:enable", "child:awake", "child:enable", "off:awake",
                     "root:start", "child:start", "root:frame", "child:frame"}));
    e.runFrame();
    EXPECT_EQ(journal.take(), (Lines{"root:frame", "child:frame"}));
}

TEST_F(LifecycleTest, ActivationAndEnablingDeliverEachHookOnce) {
    Recorder* child = nullptr;
    Recorder* off = nullptr;
    SceneObject* root = nullptr;
    load("A", [&](Engine& en) {
        root = &en.createObject("Root");
        child = &addRecorder(en.createObject("Child", root), "child");
        off = &addRecorder(en.createObject("Off"), "off");
        off->setEnabled(false);
    });
    e.runFrame();
    // Drops the lines from loading and the first frame, so that the steps below see only their
    // own.
    journal.take();

    struct Step {
        std::function<void()> act;
        Lines expected;
    };
    // State carries over between the steps. The enable hook needs both the script and all its
    // ancestors to be on: in step 3 the root comes back while the child is still disabled, so
    // nothing is delivered until step 4. Repeating a value delivers nothing.
    const std::vector<Step> steps = {
        {[&] { root->setActive(false); }, {"child:disable"}},
        {[&] { root->setActive(false); }, {}},
        {[&] { child->setEnabled(false); }, {}},
        {[&] { root->setActive(true); }, {}},
        {[&] { child->setEnabled(true); }, {"child:enable"}},
        {[&] { child->setEnabled(true); }, {}},
        {[&] { off->setEnabled(true); }, {"off:enable"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(journal.take(), steps[i].expected) << "step " << i;
    }
    // The late-enabled script starts on the next frame, once; the other does not start again.
    e.runFrame();
    // Frame lines are filtered out here, since both scripts also receive the frame hook.
    EXPECT_EQ(journal.takeWithoutFrames(), (Lines{"off:start"}));
}

TEST_F(LifecycleTest, AnInactiveObjectWakesWhenFirstActivated) {
    SceneObject* hidden = nullptr;
    load("A", [&](Engine& en) {
        hidden = &en.createObject("Hidden");
        hidden->setActive(false);
        addRecorder(en.createObject("Inner", hidden), "inner");
    });
    e.runFor(0.5f);
    EXPECT_TRUE(journal.take().empty());
    hidden->setActive(true);
    // Waking and enabling happen inside setActive itself, before any frame runs; start waits for
    // the next frame and precedes its frame hook.
    EXPECT_EQ(journal.take(), (Lines{"inner:awake", "inner:enable"}));
    e.runFrame();
    EXPECT_EQ(journal.take(), (Lines{"inner:start", "inner:frame"}));
}

TEST_F(LifecycleTest, DestructionHappensAtTheEndOfTheFrame) {
    SceneObject* doomed = nullptr;
    load("A", [&](Engine& en) {
        doomed = &en.createObject("Doomed");
        addRecorder(*doomed, "parent");
        addRecorder(en.createObject("Child", doomed), "child");
    });
    e.runFrame();
    journal.take();
    Ref<SceneObject> ref(doomed);
    Ref<Recorder> script(doomed->find<Recorder>());

    e.destroy(*doomed);
    EXPECT_TRUE(ref.valid()) << "still there until the frame ends";
    EXPECT_TRUE(journal.take().empty());
    e.runFrame();
    // Neither script gets a frame hook once destruction is pending. The whole subtree is disabled
    // before any of it is destroyed, parent first in both passes.
    EXPECT_EQ(journal.take(),
              (Lines{"parent:disable", "child:disable", "parent:destroy", "child:destroy"}));
    EXPECT_FALSE(ref.valid());
    EXPECT_FALSE(script.valid());
    // Going through a dead Ref throws instead of touching the destroyed script.
    EXPECT_THROW(script->Ping(), MissingReference);
    EXPECT_EQ(e.find("/Doomed"), nullptr);
}

// A service that finds itself a duplicate destroys its object while waking; it must never start.
class DuplicateKiller : public Script {
public:
    // Static, because the object is gone by the time the test reads the count. It therefore
    // outlives a test run and has to be reset first.
    static inline int starts = 0;

protected:
    // The object survives until the frame ends, so it still exists when start hooks are due; the
    // pending destruction is what must hold its start back.
    void onAwake() override { engine().destroy(object()); }
    void onStart() override { ++starts; }
};

TEST_F(LifecycleTest, AnObjectDestroyedWhileWakingNeverStarts) {
    DuplicateKiller::starts = 0;
    load("A", [](Engine& en) { en.createObject("Copy").add<DuplicateKiller>(); });
    e.runFrame();
    e.runFrame();
    EXPECT_EQ(DuplicateKiller::starts, 0);
    EXPECT_EQ(e.find("/Copy"), nullptr);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    Recorder* a = nullptr;
    load("A", [&](Engine& en) {
        auto& o = en.createObject("O");
        a = &addRecorder(o, "a");
        addRecorder(o, "b");
    });
    e.runFrame();
    journal.take();
    e.destroy(*a);
    e.runFrame();
    // The condemned script already misses this frame, and its teardown follows the frame hooks of
    // the others.
    EXPECT_EQ(journal.take(), (Lines{"b:frame", "a:disable", "a:destroy"}));
    ASSERT_NE(e.find("/O"), nullptr);
    EXPECT_EQ(e.find("/O")->components().size(), 1u);
}

// send() reaches every script of the object that has the method, and only those.
class Other : public Script {
public:
    int pings = 0;
    // Makes the method reachable by its name, which is what send() is given.
    static void describe(ScriptType<Other>& t) { t.method("Ping", &Other::Ping); }
    void Ping() { ++pings; }
};
class Unrelated : public Script {};

TEST_F(LifecycleTest, SendReachesEveryScriptWithTheMethod) {
    auto& o = e.createObject("O");
    auto& r = addRecorder(o, "r");
    auto& other = o.add<Other>();
    o.add<Unrelated>();
    auto& elsewhere = e.createObject("Elsewhere").add<Other>();
    // Clears whatever adding the recorder wrote, leaving only the Ping line to compare.
    journal.take();
    // The result is the number of scripts reached: the recorder and Other, but not Unrelated or
    // the script on the other object.
    EXPECT_EQ(o.send("Ping"), 2);
    EXPECT_EQ(journal.take(), (Lines{"r:Ping"}));
    EXPECT_EQ(other.pings, 1);
    EXPECT_EQ(elsewhere.pings, 0);
    EXPECT_EQ(o.send("Nobody"), 0);
    (void)r;
}

// One script fails on a missing reference; the others still get their frame.
class Faulty : public Script {
public:
    Ref<SceneObject> target;
    static void describe(ScriptType<Faulty>& t) { t.field("target", &Faulty::target); }

protected:
    // The target is never assigned in the test, so this throws in every frame.
    void onFrame() override { target->setActive(false); }
};

TEST_F(LifecycleTest, AMissingReferenceLogsOneLineAndTheFrameGoesOn) {
    load("A", [](Engine& en) {
        addRecorder(en.createObject("Before"), "before");
        en.createObject("Broken").add<Faulty>();
        addRecorder(en.createObject("After"), "after");
    });
    // Marks the place in the log, so that only errors from the two frames below are counted.
    auto mark = e.log().nextSequence();
    e.runFrame();
    // Awake, enable and start for each of the two recorders make six; the failing script between
    // them costs neither any of its hooks.
    EXPECT_EQ(journal.takeWithoutFrames().size(), 6u);
    e.runFrame();
    EXPECT_EQ(journal.take(), (Lines{"before:frame", "after:frame"}));
    EXPECT_EQ(e.log().count(LogLevel::Error, mark), 2u) << "one line per failing frame";
    const auto& last = e.log().lines().back().text;
    EXPECT_NE(last.find("Faulty.onFrame"), std::string::npos) << last;
    EXPECT_NE(last.find("'/Broken'"), std::string::npos) << last;
    EXPECT_NE(last.find("target"), std::string::npos) << last;
}

// Counts the frame and physics-step hooks it receives; the engine stops calling a hook a type
// does not have, and must keep calling every one it has, inherited ones too.
struct HookCounts {
    int frames = 0, steps = 0;
};
class FrameOnly : public Script {
public:
    HookCounts counts;

protected:
    void onFrame() override { ++counts.frames; }
};
class StepOnly : public Script {
public:
    HookCounts counts;

protected:
    void onPhysicsStep() override { ++counts.steps; }
};
class BothHooks : public Script {
public:
    HookCounts counts;

protected:
    void onFrame() override { ++counts.frames; }
    void onPhysicsStep() override { ++counts.steps; }
};
class InheritsBoth : public BothHooks {};
class NoHooks : public Script {};

TEST_F(LifecycleTest, FrameAndPhysicsHooksReachEveryTypeThatHasThem) {
    auto& o = e.createObject("Hooks");
    // These references are read after more components have been added, so a component's address
    // must not change as its object gains others.
    const auto& frameOnly = o.add<FrameOnly>();
    const auto& stepOnly = o.add<StepOnly>();
    const auto& both = o.add<BothHooks>();
    const auto& inherits = o.add<InheritsBoth>();
    o.add<NoHooks>();
    e.runFor(1);
    // The bounds are loose and only show that the hooks kept running. The exact check is the
    // comparison with the other types, which sit on the same object and must see the same number
    // of calls.
    EXPECT_GT(both.counts.frames, 50);
    EXPECT_GT(both.counts.steps, 40);
    EXPECT_EQ(frameOnly.counts.frames, both.counts.frames);
    EXPECT_EQ(stepOnly.counts.steps, both.counts.steps);
    EXPECT_EQ(inherits.counts.frames, both.counts.frames);
    EXPECT_EQ(inherits.counts.steps, both.counts.steps);
}

// Refs read the handle table through its storage, which moves as the table grows.
TEST_F(LifecycleTest, RefsKeepTheirAnswerWhileTheHandleTableGrows) {
    auto& kept = e.createObject("Kept");
    auto& doomed = e.createObject("Doomed");
    Ref<SceneObject> toKept(kept), toDoomed(doomed);
    e.destroy(doomed);
    // Destruction takes effect only when a frame ends, so without this the slot would not be free
    // for the fillers.
    e.runFrame();
    for (int i = 0; i < 5000; ++i)
        e.createObject("Filler");
    EXPECT_EQ(toKept.get(), &kept);
    EXPECT_EQ(toDoomed.get(), nullptr);
    // The doomed object's slot was handed on with a new generation; the old Ref stays empty.
    EXPECT_FALSE(toDoomed.valid());
}

TEST_F(LifecycleTest, ChildIndexOutOfRangeIsAMissingReference) {
    auto& o = e.createObject("Panel");
    e.createObject("Dot", &o);
    EXPECT_NO_THROW(o.child(0));
    try {
        o.child(2);
        FAIL() << "expected MissingReference";
    } catch (const MissingReference& m) {
        // The index is the one asked for and the count is the real number of children, so the
        // valid range can be read from the message.
        EXPECT_STREQ(m.what(), "child 2 of '/Panel' (it has 1)");
    }
}

}  // namespace
}  // namespace engine
