/*
 * Runs the tween system inside a real engine and checks the requests that are given a duration:
 * moves, turns, scales, shakes and value tweens. The tests start tweens on scene objects, run
 * whole frames, then read back transforms, the log, or the calls and steps that a TweenProbe
 * recorded. A frame is a sixtieth of a second, so times convert directly into frame counts, and an
 * entry such as Done@30 names the frame of the call. Several tests pin down how requests affect
 * one another: which replace, which are dropped, which run side by side, and what ends a tween
 * early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween_system.h"
#include "tests/engine/tween/tween_probe.h"

namespace engine {
namespace {

using testing::Bystander;
using testing::TweenProbe;

// Members are initialised in the order they are declared, so the engine has to stay first: the
// module and the box are references obtained from it. GoogleTest builds a fresh fixture for each
// test, which is why expected frame numbers can count from zero.
struct TweenKeywordTest : ::testing::Test {
    Engine e;
    TweenSystem& tweens = e.addModule<TweenSystem>();
    SceneObject& box = e.createObject("Box");

    TweenKeywordTest() { e.log().setEcho(false); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame();
    }
};

void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(TweenKeywordTest, EveryKindEndsExactlyOnItsTargetAfterItsDuration) {
    struct Case {
        const char* ease;
        float time;
        int frames;  // at 60 per second
    };
    const Case cases[] = {{"linear", 1, 60},
                          {"easeOutExpo", 0.7f, 42},
                          {"easeInOutBack", 0.3f, 18},
                          {"easeOutElastic", 2, 120},
                          {"easeInOutBounce", 0.5f, 30}};
    const Vec3 target{1.1f, -3.3f, 7.7f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease);
        SceneObject& o = e.createObject("Moving");
        o.transform().setPosition({0.3f, -1.7f, 2});
        SceneObject& r = e.createObject("Turning");
        SceneObject& s = e.createObject("Growing");
        tweens.moveTo(o, {.to = target, .time = c.time, .ease = c.ease});
        tweens.rotateTo(r, {.to = {0, 0, -13}, .time = c.time, .ease = c.ease});
        tweens.scaleTo(s, {.to = {0.95f, 0.95f, 0.95f}, .time = c.time, .ease = c.ease});
        // Stopping one frame short pins the end to a single frame: 0.7 s is 42 frames, so the
        // tween must still run after 41 and be finished after 42.
        frames(c.frames - 1);
        EXPECT_TRUE(tweens.isTweening(o)) << "one frame early";
        frames(1);
        EXPECT_FALSE(tweens.isTweening(o) || tweens.isTweening(r) || tweens.isTweening(s));
        // Equality is intended here. Adding a rounded difference to the start value need not give
        // 1.1 or -3.3 back exactly, so the last step has to land on the target itself.
        EXPECT_EQ(o.transform().position(), target);
        EXPECT_TRUE(arrived(o.transform().position(), target));
        // Angles read back in [0, 360), so -13 appears as -13 + 360 = 347.
        EXPECT_EQ(r.transform().eulerAngles(), (Vec3{0, 0, 347})) << "-13 read back";
        EXPECT_EQ(s.transform().localScale(), (Vec3{0.95f, 0.95f, 0.95f}));
    }
}

TEST_F(TweenKeywordTest, ARequestWithoutParametersLastsOneSecondWithEaseOutExpo) {
    tweens.moveTo(box, {.to = {10, 0, 0}});
    frames(30);
    // At frame 30 of 60 the default curve stands at 0.96875, so x is about 9.69. A linear default
    // would read 5 here, and a different default time would shift the value too.
    EXPECT_NEAR(box.transform().position().x, 10 * findEase("easeOutExpo")(0.5f), 1e-3f);
    frames(29);
    EXPECT_TRUE(tweens.isTweening(box));
    frames(1);
    EXPECT_EQ(box.transform().position(), (Vec3{10, 0, 0}));
}

TEST_F(TweenKeywordTest, ADelayedTweenStartsFromWhereTheObjectIsWhenTheDelayEnds) {
    // The delay covers frames 1 to 30 and the move the 30 frames after it. The box is displaced at
    // frame 10 and checked at frame 29, still within the delay.
    tweens.moveTo(box, {.to = {10, 0, 0}, .time = 0.5f, .delay = 0.5f, .ease = "linear"});
    frames(10);
    box.transform().setPosition({2, 0, 0});
    frames(19);
    EXPECT_EQ(box.transform().position().x, 2) << "nothing moves during the delay";
    frames(16);
    // Frame 45 is half-way through the move: 2 + (10 - 2) / 2 = 6. A start position taken when the
    // request was made would give 5 instead.
    EXPECT_NEAR(box.transform().position().x, 6, 1e-3f);
    frames(15);
    EXPECT_EQ(box.transform().position().x, 10);
}

TEST_F(TweenKeywordTest, LocalMovesWorkInTheParentsSpaceAndWorldMovesArriveInWorldSpace) {
    SceneObject& parent = e.createObject("Parent");
    parent.transform().setPosition({5, 1, 0});
    // Offset, scale and turn are all non-trivial, so mixing up local and world coordinates cannot
    // give the right answer by accident.
    parent.transform().setLocalScale({2, 2, 2});
    parent.transform().setLocalEulerAngles({0, 0, 30});
    SceneObject& local = e.createObject("Local", &parent);
    SceneObject& world = e.createObject("World", &parent);
    tweens.moveTo(local, {.to = {1, 0, 0}, .time = 0.5f, .local = true});
    tweens.moveTo(world, {.to = {-3.25f, 4.5f, 0}, .time = 0.5f});
    frames(30);
    EXPECT_EQ(local.transform().localPosition(), (Vec3{1, 0, 0}));
    // A world target has to be converted through the parent's scale and 30 degree turn, so this
    // result is checked with arrived rather than by equality, unlike the local one.
    EXPECT_TRUE(arrived(world.transform().position(), {-3.25f, 4.5f, 0}));
}

TEST_F(TweenKeywordTest, RotationsTurnTheShorterWay) {
    struct Case {
        float fromZ, toZ, halfwayZ, finalReading;
    };
    // The half-way reading gives the direction away. From 10 to 300 the shorter way is -70
    // degrees, so half-way is 10 - 35 = -25, read as 335; the longer way would pass 155. From 0 to
    // -13, half-way is -6.5, read as 353.5.
    const Case cases[] = {
        {350, 0, 355, 0}, {0, -13, 353.5f, 347}, {10, 300, 335, 300}, {90, 180, 135, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromZ);
        SceneObject& o = e.createObject("Needle");
        o.transform().setLocalEulerAngles({0, 0, c.fromZ});
        tweens.rotateTo(o, {.to = {0, 0, c.toZ}, .time = 1, .ease = "linear"});
        frames(30);
        EXPECT_NEAR(o.transform().eulerAngles().z, c.halfwayZ, 1e-3f);
        frames(30);
        EXPECT_EQ(o.transform().eulerAngles().z, c.finalReading);
    }
}

// The replace / drop rule: a second request of the same kind replaces the running tween unless
// every parameter is the same.
TEST_F(TweenKeywordTest, ARequestThatDiffersInAnyParameterReplacesTheRunningOne) {
    // Receiver for the onCompleteTarget variant; its probe is separate from the one on the tweened
    // object.
    SceneObject& other = e.createObject("Other");
    other.add<TweenProbe>();
    const TweenArgs base{.to = {10, 0, 0}, .time = 1, .ease = "linear", .onComplete = "Done"};
    struct Variant {
        const char* what;
        std::function<void(TweenArgs&)> change;
    };
    // Each row changes exactly one field of the base request, so the trace names the field that
    // failed to count as a difference. Nothing ties this list to the fields of TweenArgs: a new
    // parameter needs its own row to be covered.
    const Variant variants[] = {
        {"to", [](TweenArgs& a) { a.to.y = 1; }},
        {"time", [](TweenArgs& a) { a.time = 2; }},
        {"delay", [](TweenArgs& a) { a.delay = 0.25f; }},
        {"ease", [](TweenArgs& a) { a.ease = "easeInQuad"; }},
        {"loop", [](TweenArgs& a) { a.loop = LoopMode::PingPong; }},
        {"local", [](TweenArgs& a) { a.local = true; }},
        {"onComplete", [](TweenArgs& a) { a.onComplete = "Again"; }},
        {"onCompleteTarget", [&](TweenArgs& a) { a.onCompleteTarget = other; }},
    };
    using Start = std::function<TweenHandle(SceneObject&, const TweenArgs&)>;
    // The three start functions are wrapped to one signature so that every kind runs against every
    // variant, 3 x 8 = 24 combinations.
    const std::pair<const char*, Start> kinds[] = {
        {"move", [this](SceneObject& o, const TweenArgs& a) { return tweens.moveTo(o, a); }},
        {"rotate", [this](SceneObject& o, const TweenArgs& a) { return tweens.rotateTo(o, a); }},
        {"scale", [this](SceneObject& o, const TweenArgs& a) { return tweens.scaleTo(o, a); }}};
    for (const auto& [kind, start] : kinds)
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(kind) + " differing in " + v.what);
            // A new object for each combination keeps tweens and recorded calls from one round out
            // of the next.
            SceneObject& o = e.createObject("Truck");
            auto& probe = o.add<TweenProbe>();
            const TweenHandle first = start(o, base);
            frames(30);
            TweenArgs changed = base;
            v.change(changed);
            const TweenHandle second = start(o, changed);
            EXPECT_NE(second, first);
            EXPECT_FALSE(tweens.isRunning(first));
            EXPECT_TRUE(tweens.isRunning(second));
            // This takes the count to frame 70 since the first request. The replaced tween would
            // have completed at 60, while its replacement, started at 30, cannot finish before 90,
            // so an empty call list proves that the first one was silenced.
            frames(40);
            EXPECT_TRUE(probe.calls.empty()) << "the replaced tween never completes";
            // Ends the replacement before it can complete during a later round.
            tweens.stopAll(o);
        }
}

TEST_F(TweenKeywordTest, AnIdenticalRequestIsDroppedAndTheRunningTweenGoesOn) {
    auto& probe = box.add<TweenProbe>();
    const TweenArgs args{.to = {10, 0, 0}, .time = 1, .ease = "linear", .onComplete = "Done"};
    const TweenHandle first = tweens.moveTo(box, args);
    frames(30);
    // Getting the same handle back is how a caller sees that the request was dropped and the
    // earlier tween kept.
    EXPECT_EQ(tweens.moveTo(box, args), first);
    EXPECT_EQ(tweens.size(), 1u);
    frames(30);
    // A restart at frame 30 would finish at frame 90 and leave the list empty at this point.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Done@60"})) << "not restarted";
    EXPECT_EQ(box.transform().position().x, 10);
}

TEST_F(TweenKeywordTest, TweensOfDifferentKindsAndValueTweensRunSideBySide) {
    tweens.moveTo(box, {.to = {1, 0, 0}});
    tweens.rotateTo(box, {.to = {0, 0, 90}});
    tweens.scaleTo(box, {.to = {2, 2, 2}});
    tweens.shakeRotation(box, {.amount = {0, 0, 1}});
    tweens.valueTo(box, {.from = 0, .to = 1});
    // Deliberately identical to the line before: value tweens neither replace nor drop one
    // another, so both count. With the move, turn, scale and shake that makes six, which also
    // shows that a shake does not displace a turn.
    tweens.valueTo(box, {.from = 0, .to = 1});
    EXPECT_EQ(tweens.size(), 6u);
}

TEST_F(TweenKeywordTest, PingPongGoesBackAndForthWithoutEnd) {
    auto& probe = box.add<TweenProbe>();
    tweens.scaleTo(box, {.to = {0.8f, 0.8f, 0.8f},
                         .time = 0.5f,
                         .ease = "linear",
                         .loop = LoopMode::PingPong,
                         .onComplete = "Done"});
    // The waits add up to frames 15, 30, 45, 60, 90 and 660. One leg takes 30 frames and a return
    // trip 60, so frame 90 is at the far end and frame 660, after eleven whole trips, is back at
    // the start value.
    const std::pair<int, float> samples[] = {{15, 0.9f}, {15, 0.8f}, {15, 0.9f},
                                             {15, 1.0f}, {30, 0.8f}, {570, 1.0f}};
    for (auto [wait, expected] : samples) {
        frames(wait);
        EXPECT_NEAR(box.transform().localScale().x, expected, 1e-4f)
            << "frame " << e.clock().frameCount();
    }
    EXPECT_TRUE(tweens.isTweening(box));
    EXPECT_TRUE(probe.calls.empty()) << "a looping tween never completes";
}

TEST_F(TweenKeywordTest, LoopStartsEachCycleAgainFromTheStartValue) {
    box.transform().setPosition({1, 0, 0});
    tweens.moveTo(box, {.to = {4, 0, 0}, .time = 1, .ease = "linear", .loop = LoopMode::Loop});
    frames(30);
    EXPECT_NEAR(box.transform().position().x, 2.5f, 1e-4f);
    frames(36);
    // Frame 66 is six frames into the second cycle: 1 + 3 * 6 / 60 = 1.3. Were the loop to go on
    // from the end value, x would be beyond 4.
    EXPECT_NEAR(box.transform().position().x, 1.3f, 1e-3f) << "back at the start and on again";
    frames(24);
    EXPECT_NEAR(box.transform().position().x, 2.5f, 1e-3f);
}

TEST_F(TweenKeywordTest, CompletionsByNameReachEveryScriptWithTheMethod) {
    SceneObject& manager = e.createObject("Manager");
    auto& a = manager.add<TweenProbe>();
    manager.add<Bystander>();
    // A second probe on the same object, with another script in between, shows that delivery does
    // not stop at the first script that answers.
    auto& b = manager.add<TweenProbe>();
    auto& own = box.add<TweenProbe>();
    SceneObject& plain = e.createObject("Plain");
    auto& plainProbe = plain.add<TweenProbe>();
    tweens.moveTo(
        box, {.to = {1, 0, 0}, .time = 0.5f, .onComplete = "Done", .onCompleteTarget = manager});
    tweens.scaleTo(plain, {.to = {2, 2, 2}, .time = 0.25f, .onComplete = "Done"});
    frames(30);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"Done@30"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"Done@30"}));
    EXPECT_TRUE(own.calls.empty()) << "the completion target, not the tweened object";
    EXPECT_EQ(plainProbe.calls, (std::vector<std::string>{"Done@15"})) << "no target: the object";
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
}

TEST_F(TweenKeywordTest, ACompletionNobodyAnswersIsOneErrorLine) {
    box.add<Bystander>();
    tweens.moveTo(box, {.to = {1, 0, 0}, .time = 0.1f, .onComplete = "enableButon"});
    // The move ends after 6 frames; the 14 that follow would expose an error line repeated in
    // later frames.
    frames(20);
    EXPECT_EQ(e.log().count(LogLevel::Error), 1u);
    // The line has to carry both the method name as written and the object's path, so that the
    // request can be traced from the log alone.
    EXPECT_TRUE(e.log().contains("'enableButon'"));
    EXPECT_TRUE(e.log().contains("/Box"));
}

TEST_F(TweenKeywordTest, ACompletionMayStartTheSameTweenAgain) {
    auto& probe = box.add<TweenProbe>();
    const TweenArgs args{.to = {0, 0, 5}, .time = 0.5f, .onComplete = "Again"};
    // The completion repeats the very request that is just ending. The finished tween must no
    // longer count as running by then, or the new request would be dropped as identical and the
    // chain would stop after one call.
    probe.onAgain = [&] { tweens.moveTo(box, args); };
    tweens.moveTo(box, args);
    frames(60);
    // The box already stands on the target in the second round, yet that round still takes its
    // full 30 frames: a duration does not shrink with the distance.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Again@30", "Again@60"}));
    EXPECT_TRUE(tweens.isTweening(box));
}

TEST_F(TweenKeywordTest, ValueTweensReportEveryStepThenComplete) {
    SceneObject& receiver = e.createObject("Receiver");
    auto& steps = receiver.add<TweenProbe>();
    auto& done = box.add<TweenProbe>();
    tweens.valueTo(box, {.from = 1,
                         .to = 0,
                         .time = 0.5f,
                         .ease = "linear",
                         .onUpdate = "Step",
                         .onUpdateTarget = receiver,
                         .onComplete = "Done"});
    frames(40);
    // Half a second gives 30 steps, one for each frame, and the 10 further frames must add none.
    // The assertion also stops the test before the fixed index below is used on a shorter list.
    ASSERT_EQ(steps.steps.size(), 30u);
    for (std::size_t i = 1; i < steps.steps.size(); ++i)
        EXPECT_LT(steps.steps[i], steps.steps[i - 1]);
    // Index 14 is the 15th step, half-way: 1 - 15 / 30 = 0.5. There is no step for the start value
    // itself.
    EXPECT_NEAR(steps.steps[14], 0.5f, 1e-4f);
    EXPECT_EQ(steps.steps.back(), 0.0f);
    EXPECT_EQ(done.calls, (std::vector<std::string>{"Done@30"}));
}

TEST_F(TweenKeywordTest, AStepMethodThatTakesNoNumberIsReportedOnce) {
    auto& probe = box.add<TweenProbe>();
    // Done exists on the probe but takes no number. The value tween has an update due in each of
    // its 60 frames, yet only one error line may appear, and Done must not be called without the
    // number either.
    tweens.valueTo(box, {.from = 0, .to = 1, .time = 1, .onUpdate = "Done"});
    frames(90);
    EXPECT_EQ(e.log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(e.log().contains("TweenProbe.Done on '/Box' does not take a number"));
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(TweenKeywordTest, ShakeStaysWithinAFadingAmplitudeAndEndsAtRest) {
    box.transform().setLocalEulerAngles({0, 0, 30});
    tweens.shakeRotation(box, {.amount = {0, 0, 10}, .time = 1});
    bool moved = false;
    for (int i = 1; i < 60; ++i) {
        e.runFrame();
        const Vec3 a = box.transform().localEulerAngles();
        // The bound shrinks in a straight line to zero: 5 degrees at frame 30, 2.5 at frame 45.
        // Around a rest angle of 30 the swing stays between 20 and 40, so the reading never wraps
        // at 0 and plain subtraction is enough.
        const float allowed = 10 * (1 - static_cast<float>(i) / 60) + 1e-3f;
        EXPECT_LE(std::abs(a.z - 30), allowed) << "frame " << i;
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        // Without this check a shake that never moved would meet all the limits above.
        moved |= std::abs(a.z - 30) > 0.5f;
    }
    EXPECT_TRUE(moved);
    e.runFrame();
    EXPECT_EQ(box.transform().localEulerAngles(), (Vec3{0, 0, 30}));
}

TEST_F(TweenKeywordTest, ShakesRepeatWithTheSameSeed) {
    // Every call builds its own engine and seeds it before the shake starts, so two recordings
    // share nothing but the seed.
    auto record = [](std::uint64_t seed) {
        Engine engine;
        engine.log().setEcho(false);
        engine.random().seed(seed);
        auto& t = engine.addModule<TweenSystem>();
        SceneObject& o = engine.createObject("Hammer");
        t.shakeRotation(o, {.amount = {2, 0, 5}, .time = 0.5f, .loop = LoopMode::PingPong});
        std::vector<float> angles;
        // 90 frames span three cycles of half a second, so the random values drawn for later
        // cycles are compared as well.
        for (int i = 0; i < 90; ++i) {
            engine.runFrame();
            angles.push_back(o.transform().localEulerAngles().z);
            angles.push_back(o.transform().localEulerAngles().x);
        }
        return angles;
    };
    EXPECT_EQ(record(7), record(7));
    // Rules out a shake that ignores the generator, which would pass the comparison above.
    EXPECT_NE(record(7), record(8));
}

TEST_F(TweenKeywordTest, StoppedTweensStayWhereTheyAreAndNeverComplete) {
    auto& probe = box.add<TweenProbe>();
    const TweenHandle move =
        tweens.moveTo(box, {.to = {10, 0, 0}, .ease = "linear", .onComplete = "Done"});
    tweens.rotateTo(box, {.to = {0, 0, 90}, .ease = "linear", .onComplete = "Done"});
    tweens.scaleTo(box, {.to = {3, 3, 3}, .ease = "linear", .onComplete = "Done"});
    frames(30);
    // Three ways of stopping are used in turn: by kind and by handle at frame 30, then everything
    // left on the object ten frames later. The scale must go on undisturbed in between.
    tweens.stop(box, TweenKind::Rotate);
    EXPECT_TRUE(tweens.isTweening(box, TweenKind::Move));
    EXPECT_FALSE(tweens.isTweening(box, TweenKind::Rotate));
    tweens.stop(move);
    EXPECT_FALSE(tweens.isRunning(move));
    const Vec3 at = box.transform().position();
    const Vec3 angles = box.transform().eulerAngles();
    frames(10);
    tweens.stopAll(box);
    EXPECT_FALSE(tweens.isTweening(box));
    // Carries the count to frame 100, past frame 60 where all three tweens would have completed.
    frames(60);
    EXPECT_EQ(box.transform().position(), at);
    EXPECT_EQ(box.transform().eulerAngles(), angles);
    const float grown = 1 + 2 * 40.0f / 60;  // stopped after 40 of 60 frames
    // The expected scale is 1 + 2 * 40 / 60, about 2.33.
    expectNear(box.transform().localScale(), {grown, grown, grown}, 1e-3f);
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(TweenKeywordTest, TweensEndWithTheirObjectAndItsScene) {
    SceneObject& manager = e.createObject("Manager");
    auto& probe = manager.add<TweenProbe>();
    SceneObject& child = e.createObject("Child", &box);
    // The manager lies outside the destroyed tree, so its probe survives and would record a
    // completion that still came through.
    tweens.moveTo(child, {.to = {1, 0, 0}, .onComplete = "Done", .onCompleteTarget = manager});
    tweens.moveTo(box, {.to = {1, 0, 0}, .onComplete = "Done", .onCompleteTarget = manager});
    // Destroying the box takes its child along, so both tweens have to be gone after the next
    // frame.
    e.destroy(box);
    e.runFrame();
    EXPECT_EQ(tweens.size(), 0u);
    frames(100);
    EXPECT_TRUE(probe.calls.empty());

    e.scenes().add("Next", [](Engine& engine) { engine.createObject("Fresh"); });
    tweens.moveTo(manager, {.to = {1, 0, 0}, .onComplete = "Done"});
    e.loadScene("Next");
    e.runFrame();  // the manager goes with its scene, and its tween with it
    EXPECT_EQ(tweens.size(), 0u);
}

TEST_F(TweenKeywordTest, AGoneCompletionTargetIsAnErrorLineNotACrash) {
    SceneObject& manager = e.createObject("Manager");
    tweens.moveTo(
        box, {.to = {1, 0, 0}, .time = 0.2f, .onComplete = "Done", .onCompleteTarget = manager});
    // The target disappears while the move is under way. The move itself still finishes after 12
    // frames; only its completion has nobody to go to.
    e.destroy(manager);
    frames(20);
    EXPECT_EQ(box.transform().position().x, 1);
    EXPECT_TRUE(e.log().contains("target object is gone"));
}

TEST_F(TweenKeywordTest, TimeScaleZeroFreezesTweens) {
    auto& probe = box.add<TweenProbe>();
    tweens.moveTo(box, {.to = {10, 0, 0}, .ease = "linear", .onComplete = "Done"});
    tweens.valueTo(box, {.from = 0, .to = 1, .onUpdate = "Step"});
    frames(20);
    const Vec3 at = box.transform().position();
    const std::size_t steps = probe.steps.size();
    e.clock().setTimeScale(0);
    frames(200);
    EXPECT_EQ(box.transform().position(), at);
    EXPECT_EQ(probe.steps.size(), steps);
    EXPECT_TRUE(probe.calls.empty());
    e.clock().setTimeScale(1);
    frames(40);
    // Frames are still counted while time stands still: 20 + 200 frozen + 40 = 260, of which
    // exactly 60 moved the tween on.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Done@260"}));
}

TEST_F(TweenKeywordTest, AnUnknownEaseIsLoggedAndRunsLinear) {
    tweens.moveTo(box, {.to = {10, 0, 0}, .time = 1, .ease = "easeOutBogus"});
    EXPECT_TRUE(e.log().contains("unknown ease 'easeOutBogus'"));
    frames(30);
    // The fallback is linear, not the default curve: half-way reads 5, where easeOutExpo would
    // give about 9.69.
    EXPECT_NEAR(box.transform().position().x, 5, 1e-3f);
}

}  // namespace
}  // namespace engine
