/*
 * Checks delayed calls, waiting sequences and physics steps against exact frame numbers. Timed
 * notes the frame count whenever one of its callbacks runs, and the fixture keeps one such script
 * in an engine that has already run a frame, so expected numbers count from frame 1. Frames last
 * 1/60 s and runFor advances them itself, which keeps the results independent of the wall clock.
 */
#include <gtest/gtest.h>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine {
namespace {

// Counts its named calls and the frames at which they ran.
class Timed : public Script {
public:
    std::vector<std::pair<std::string, std::uint64_t>> calls;
    int steps = 0;

    static void describe(ScriptType<Timed>& t) {
        t.method("Tick", &Timed::Tick).method("Tock", &Timed::Tock).method("Say", &Timed::Say);
    }
    void Tick() { record("Tick"); }
    void Tock() { record("Tock"); }
    // Gives callLater a described method to refuse because of its argument; its name still appears
    // in the list of known ones.
    void Say(std::string) {}
    void record(const std::string& what) { calls.emplace_back(what, time().frameCount()); }

    // The delays are taken by value so that the coroutine owns them; a reference could dangle
    // after the first wait.
    Sequence waits(std::vector<float> delays) {
        for (float d : delays) {
            co_await seconds(d);
            record("step");
        }
    }
    Sequence forever() {
        for (;;) {
            co_await nextFrame();
            record("loop");
        }
    }

protected:
    void onPhysicsStep() override { ++steps; }
};

struct TimeTest : ::testing::Test {
    Engine e;
    Timed* t = nullptr;
    TimeTest() {
        e.log().setEcho(false);
        t = &e.createObject("Timer").add<Timed>();
        e.runFrame();  // frame 1: the script starts
    }
    std::vector<std::uint64_t> framesOf(const std::string& what) const {
        std::vector<std::uint64_t> out;
        for (auto& [name, frame] : t->calls)
            if (name == what) out.push_back(frame);
        return out;
    }
};

TEST_F(TimeTest, DelayedCallsRunWhenTheirScaledTimeIsUp) {
    t->callLater("Tick", 0.2f);  // 12 frames of 1/60 s
    t->callLater("Tock", 0.1f);
    e.runFor(0.5f);
    // 0.1 s is 6 frames, so Tock runs in frame 1 + 6 = 7, and Tick in 1 + 12 = 13. The order of
    // the requests does not matter.
    EXPECT_EQ(framesOf("Tock"), (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(framesOf("Tick"), (std::vector<std::uint64_t>{13}));
}

TEST_F(TimeTest, TimeScaleZeroHoldsDelayedCallsUntilItReturnsToOne) {
    t->callLater("Tick", 0.1f);
    e.clock().setTimeScale(0);
    e.runFor(2.0f);
    EXPECT_TRUE(t->calls.empty());
    EXPECT_EQ(t->steps, 0) << "no physics steps while paused";
    e.clock().setTimeScale(1);
    // These are 3 of the 6 frames Tick needs, so it must not run yet; the next 6 frames carry it
    // past its time. Had the 2 s of pause counted, it would have run at once.
    e.runFor(0.05f);
    EXPECT_TRUE(t->calls.empty());
    e.runFor(0.1f);
    EXPECT_EQ(t->calls.size(), 1u);
}

TEST_F(TimeTest, CancelledAndUnknownCallsDoNotRun) {
    t->callLater("Tick", 0.1f);
    t->callLater("Tock", 0.1f);
    EXPECT_TRUE(t->isCallPending("Tick"));
    t->cancelCall("Tick");
    EXPECT_FALSE(t->isCallPending("Tick"));
    auto mark = e.log().nextSequence();
    t->callLater("Tickk", 0.1f);
    t->callLater("Say", 0.1f);  // takes an argument: not callable later
    // Both refusals are logged by callLater itself, before any time has passed.
    EXPECT_EQ(e.log().count(LogLevel::Error, mark), 2u);
    EXPECT_TRUE(
        e.log().contains("no method 'Tickk' without argument on Timed; known: Tick, Tock, Say"));
    e.runFor(0.5f);
    EXPECT_EQ(framesOf("Tick").size(), 0u);
    EXPECT_EQ(framesOf("Tock").size(), 1u);
}

TEST_F(TimeTest, WaitsLastAtLeastOneFrameAndAddUpExactly) {
    struct Case {
        std::vector<float> delays;
        std::vector<std::uint64_t> frames;  // frame of each step, started in frame 1
    };
    // Each wait begins where the last one ended: 0.2, 0.2 and 0.5 s are 12, 12 and 30 frames,
    // giving 13, 25 and 55. A wait of 0 or 0.001 s still costs one whole frame.
    const std::vector<Case> cases = {
        {{0.0f}, {2}},   {{0.0f, 0.0f, 0.0f}, {2, 3, 4}},
        {{0.2f}, {13}},  {{0.2f, 0.2f, 0.5f}, {13, 25, 55}},
        {{0.001f}, {2}},
    };
    for (const auto& c : cases) {
        t->calls.clear();
        // The clock runs on from case to case, so frames are counted from here, with the starting
        // frame as 1. The 90 frames of 1.5 s are enough for the longest case, which needs 54.
        const std::uint64_t start = e.clock().frameCount();
        t->startSequence(t->waits(c.delays));
        e.runFor(1.5f);
        std::vector<std::uint64_t> relative;
        for (auto f : framesOf("step"))
            relative.push_back(f - start + 1);
        EXPECT_EQ(relative, c.frames) << "delays[0] = " << c.delays[0];
    }
}

TEST_F(TimeTest, StoppedSequencesAndThoseOfInactiveObjectsEnd) {
    auto h = t->startSequence(t->forever());
    e.runFor(0.05f);  // 3 frames
    EXPECT_EQ(framesOf("loop").size(), 3u);
    t->stopSequence(h);
    EXPECT_FALSE(e.sequences().running(h));
    e.runFor(0.05f);
    EXPECT_EQ(framesOf("loop").size(), 3u);

    // This sequence is cut off before its first frame, so the count stays at 3. Reactivating the
    // object does not bring it back.
    t->startSequence(t->forever());
    t->object().setActive(false);
    e.runFor(0.05f);
    t->object().setActive(true);
    e.runFor(0.05f);
    EXPECT_EQ(framesOf("loop").size(), 3u) << "deactivating the object ends its sequences";
    EXPECT_EQ(e.sequences().size(), 0u);
}

TEST_F(TimeTest, PhysicsStepsRunAtFiftyHertzOfScaledTime) {
    e.runFor(1.0f);
    // One second holds 50 steps of 0.02 s; the next second at half scale adds only 25.
    EXPECT_EQ(t->steps, 50);
    e.clock().setTimeScale(0.5f);
    e.runFor(1.0f);
    EXPECT_EQ(t->steps, 75);
}

// A sequence that throws logs one line naming its label and ends.
class Thrower : public Script {
public:
    // Throws after its first wait, so the exception comes out while the engine resumes the
    // sequence and not inside startSequence.
    Sequence boom() {
        co_await seconds(0.1f);
        throw std::runtime_error("bad step");
    }
};

TEST_F(TimeTest, AnExceptionInASequenceIsLoggedAndEndsIt) {
    auto& th = e.createObject("T").add<Thrower>();
    th.startSequence(th.boom(), "boom");
    e.runFor(0.5f);
    EXPECT_TRUE(e.log().contains("Thrower.boom on '/T': bad step"));
    EXPECT_EQ(e.sequences().size(), 0u);
}

}  // namespace
}  // namespace engine
