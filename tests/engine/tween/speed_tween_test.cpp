/*
 * Checks the tweens that are given a speed instead of a duration, and the UI variants that take
 * time and ease as plain arguments. Distance or angle over speed fixes the duration at the start,
 * so the tests predict the number of sixtieth-second frames and compare it with what
 * framesUntilDone counts. The rest is about endings: exact arrival, callbacks that cancel or
 * throw, replacement, and owners that disappear. cancelAll ends this family and stopAll the
 * time-based one, and each must leave the other alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/tween/tween_system.h"
#include "tests/engine/tween/tween_probe.h"

namespace engine {
namespace {

using testing::TweenProbe;

struct TweenSpeedTest : ::testing::Test {
    Engine e;
    TweenSystem& tweens = e.addModule<TweenSystem>();
    SceneObject& truck = e.createObject("Truck");
    int arrivals = 0;

    TweenSpeedTest() { e.log().setEcho(false); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame();
    }
    /// Frames until the tween stops running (at most `limit`).
    int framesUntilDone(TweenHandle h, int limit = 2000) {
        // The limit keeps a tween that never ends from hanging the test; the caller then gets the
        // limit back as the count.
        int n = 0;
        while (tweens.isRunning(h) && n < limit) {
            e.runFrame();
            ++n;
        }
        return n;
    }
};

TEST_F(TweenSpeedTest, AMoveLastsItsLengthOverItsSpeedAndEndsExactlyOnTheTarget) {
    struct Case {
        Vec3 from, to;
        float speed;
        int frames;
    };
    // Length over speed, times 60: the 3-4-5 triangle is 5 units long, so speed 5 takes 60 frames
    // and speed 2.5 takes 120; 10.5 units at speed 3 take 210. A move of no length still takes one
    // frame and still completes.
    const Case cases[] = {{{0, 0, 0}, {3, 4, 0}, 5, 60},
                          {{0, 0, 0}, {3, 4, 0}, 2.5f, 120},
                          {{-6.2f, -1.68f, 0}, {4.3f, -1.68f, 0}, 3, 210},
                          {{1, 1, 1}, {1, 1, 1}, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        truck.transform().setPosition(c.from);
        // Stays at -1 if the callback never runs, so the difference below cannot match by
        // accident.
        int arrivedAt = -1;
        const TweenHandle h =
            tweens.moveAtSpeed(truck, {.to = c.to, .speed = c.speed, .onComplete = [&] {
                                           arrivedAt = static_cast<int>(e.clock().frameCount());
                                       }});
        const auto start = static_cast<int>(e.clock().frameCount());
        EXPECT_EQ(framesUntilDone(h), c.frames);
        // The callback has to run in the same frame in which the tween stops running.
        EXPECT_EQ(arrivedAt - start, c.frames);
        EXPECT_EQ(truck.transform().position(), c.to);
    }
}

TEST_F(TweenSpeedTest, TheDurationIsFixedAtTheStart) {
    SceneObject& marker = e.createObject("Marker");
    marker.transform().setPosition({6, 0, 0});
    const TweenHandle h =
        tweens.moveAtSpeed(truck, {.to = marker.transform().position(), .speed = 3});
    frames(30);
    marker.transform().setPosition({30, 0, 0});  // moving the marker changes nothing
    EXPECT_NEAR(truck.transform().position().x, 1.5f, 1e-4f);
    // 6 units at speed 3 are 120 frames, 30 of them already spent. Following the marker to 30
    // would have lengthened the run.
    EXPECT_EQ(framesUntilDone(h), 90);
    EXPECT_EQ(truck.transform().position(), (Vec3{6, 0, 0}));
}

// The two local-rotation paths: shortest way, and the plain difference from the reading in
// [0, 360) to the target.
TEST_F(TweenSpeedTest, LocalRotationsTakeTheirPathAtTheirSpeed) {
    struct Case {
        float fromZ, toZ;
        AnglePath path;
        float turn;          // signed change
        float finalReading;  // local z read back in [0, 360)
    };
    // Equal angles with different paths show the rule: from 350 to 0 the shortest way is +10, the
    // plain difference is -350. From 285 to 7 the plain difference is -278, although +82 would be
    // shorter.
    const Case cases[] = {
        {25, 0, AnglePath::PlainDifference, -25, 0},
        {350, 0, AnglePath::Shortest, 10, 0},
        {0, -75, AnglePath::Shortest, -75, 285},
        {350, 0, AnglePath::PlainDifference, -350, 0},
        {285, 7, AnglePath::PlainDifference, -278, 7},
        {0, 60, AnglePath::PlainDifference, 60, 60},
        {30, 0, AnglePath::Shortest, -30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromZ) + " to " + std::to_string(c.toZ));
        SceneObject& arm = e.createObject("Arm");
        arm.transform().setLocalEulerAngles({0, 0, c.fromZ});
        bool done = false;
        const TweenHandle h = tweens.rotateLocalAtSpeed(
            arm,
            {.to = {0, 0, c.toZ}, .speed = 10, .path = c.path, .onComplete = [&] { done = true; }});
        // Rounding removes float noise before the cast: 25 degrees at 10 per second is 2.5 s, or
        // 150 frames. The longest case takes 2100 frames, above the default limit of
        // framesUntilDone, but only 1050 are left when that is called.
        const int total = static_cast<int>(std::lround(std::abs(c.turn) / 10 * 60));
        frames(total / 2);
        const float expectedHalf =
            c.fromZ + c.turn * static_cast<float>(total / 2) / static_cast<float>(total);
        float half = arm.transform().localEulerAngles().z;
        // Compares the angles on a circle. From 0 to -75 the expected half is -37.5 while the
        // reading is 322.5; adding 720 keeps fmod's input positive, and taking the smaller of diff
        // and 360 - diff treats 359.999 as 0.001 away.
        float diff = std::fmod(half - expectedHalf + 720.0f, 360.0f);
        EXPECT_LT(std::min(diff, 360 - diff), 1e-2f) << "half-way at " << half;
        EXPECT_EQ(framesUntilDone(h), total - total / 2) << "|change| / speed";
        EXPECT_TRUE(done);
        EXPECT_EQ(arm.transform().localEulerAngles(), (Vec3{0, 0, c.finalReading}));
    }
}

TEST_F(TweenSpeedTest, CancelAllStopsWhereTheObjectStandsAndCallsNothing) {
    bool called = false;
    tweens.moveAtSpeed(truck, {.to = {10, 0, 0}, .speed = 3, .onComplete = [&] { called = true; }});
    tweens.rotateLocalAtSpeed(
        truck, {.to = {0, 0, 90}, .speed = 10, .onComplete = [&] { called = true; }});
    frames(45);
    tweens.cancelAll(truck);
    const Vec3 at = truck.transform().position();
    const Vec3 angles = truck.transform().localEulerAngles();
    // 45 frames are 0.75 s, times speed 3.
    EXPECT_NEAR(at.x, 2.25f, 1e-4f);
    // Long enough for both to have completed: the move needed 200 frames and the turn 540.
    frames(600);
    EXPECT_EQ(truck.transform().position(), at);
    EXPECT_EQ(truck.transform().localEulerAngles(), angles);
    EXPECT_FALSE(called);
    EXPECT_EQ(tweens.size(), 0u);
}

TEST_F(TweenSpeedTest, CancelAllAndStopAllEachLeaveTheOtherFamilyRunning) {
    tweens.moveAtSpeed(truck, {.to = {10, 0, 0}, .speed = 3});
    // A looping scale cannot end by itself, and no frame runs in this test, so the counts must be
    // right as soon as each call returns.
    tweens.scaleTo(truck, {.to = {2, 2, 2}, .loop = LoopMode::PingPong});
    tweens.cancelAll(truck);
    EXPECT_TRUE(tweens.isTweening(truck, TweenKind::Scale));
    EXPECT_EQ(tweens.size(), 1u);
    const TweenHandle drive = tweens.moveAtSpeed(truck, {.to = {10, 0, 0}, .speed = 3});
    tweens.stopAll(truck);
    EXPECT_TRUE(tweens.isRunning(drive));
    EXPECT_EQ(tweens.size(), 1u);
}

TEST_F(TweenSpeedTest, AnArrivalMayCancelTheTweensOfItsOwnObject) {
    // The work scenes' arrivals run "truck stop", which cancels every tween on the truck.
    int stops = 0;
    tweens.moveAtSpeed(truck, {.to = {1, 0, 0}, .speed = 3, .onComplete = [&] {
                                   ++stops;
                                   tweens.cancelAll(truck);
                                   // Starting and cancelling inside the callback changes the set
                                   // of tweens while the system is still finishing one. The return
                                   // move must never take effect, so the truck stays at 1.
                                   tweens.moveAtSpeed(truck, {.to = {0, 0, 0}, .speed = 3});
                                   tweens.cancelAll(truck);
                               }});
    frames(60);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(truck.transform().position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(tweens.size(), 0u);
}

TEST_F(TweenSpeedTest, ANewMoveReplacesTheRunningOneWithoutCompletingIt) {
    int first = 0, second = 0;
    tweens.moveAtSpeed(truck, {.to = {10, 0, 0}, .speed = 3, .onComplete = [&] { ++first; }});
    frames(30);
    tweens.moveAtSpeed(truck, {.to = {0, 0, 0}, .speed = 3, .onComplete = [&] { ++second; }});
    EXPECT_EQ(tweens.size(), 1u);
    // The first move would have needed 200 frames, so a completion it still owed would show up
    // here.
    frames(600);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(truck.transform().position(), (Vec3{0, 0, 0}));
}

TEST_F(TweenSpeedTest, ACompletionRunsInsideItsOwnersGuardAndNotAfterTheOwnerIsGone) {
    SceneObject& manager = e.createObject("Manager");
    auto& owner = manager.add<TweenProbe>();
    tweens.moveAtSpeed(truck,
                       {.to = {1, 0, 0},
                        .speed = 3,
                        .onComplete = [] { throw MissingReference("fowardButton (not set)"); },
                        .owner = &owner});
    frames(30);
    // The exception must not escape from runFrame; it becomes a log line naming the owner's script
    // and object, not the truck.
    EXPECT_TRUE(e.log().contains("TweenProbe.tween completion on '/Manager': missing reference"));

    bool ran = false;
    tweens.moveAtSpeed(
        truck, {.to = {0, 0, 0}, .speed = 3, .onComplete = [&] { ran = true; }, .owner = &owner});
    // Only the callback depends on the owner: the truck still travels back to 0, and the
    // completion is skipped.
    e.destroy(manager);
    frames(30);
    EXPECT_FALSE(ran);
    EXPECT_EQ(truck.transform().position(), (Vec3{0, 0, 0}));
}

TEST_F(TweenSpeedTest, ASpeedOfZeroIsRefused) {
    // Dividing by a zero speed would give an endless duration and a negative speed a negative one.
    // Such a request starts nothing, returns a handle that tests false and logs one error.
    EXPECT_FALSE(tweens.moveAtSpeed(truck, {.to = {1, 0, 0}, .speed = 0}));
    EXPECT_FALSE(tweens.rotateLocalAtSpeed(truck, {.to = {0, 0, 1}, .speed = -2}));
    EXPECT_EQ(tweens.size(), 0u);
    EXPECT_EQ(e.log().count(LogLevel::Error), 2u);
}

TEST_F(TweenSpeedTest, UiElementTweensRotateTheShorterWayAndScale) {
    SceneObject& logo = e.createObject("Logo");
    tweens.uiRotateTo(logo, {0, 0, 350}, 1, "linear");
    tweens.uiScaleTo(logo, {0, 0, 0}, 0.5f, "linear");
    frames(30);
    EXPECT_NEAR(logo.transform().eulerAngles().z, 355, 1e-3f) << "10 degrees backwards";
    EXPECT_EQ(logo.transform().localScale(), (Vec3{0, 0, 0}));
    frames(30);
    EXPECT_EQ(logo.transform().eulerAngles(), (Vec3{0, 0, 350}));
    // The start value comes from the getter, here 0, and each step goes through the setter.
    tweens.uiTweenValue(
        logo, [&] { return logo.transform().localPosition().y; },
        [&](float v) {
            logo.transform().setLocalPosition({0, v, 0});
        },
        40, 0.5f, "easeOutQuad");
    frames(15);
    // Frame 15 of 30 on easeOutQuad: 0.75 * 40 = 30.
    EXPECT_NEAR(logo.transform().localPosition().y, 30, 1e-3f);
    tweens.cancelAll(logo);
    frames(30);
    // Left running, the tween would have reached 40 by now, so cancelAll covers value tweens bound
    // to the object too.
    EXPECT_NEAR(logo.transform().localPosition().y, 30, 1e-3f);
}

}  // namespace
}  // namespace engine
