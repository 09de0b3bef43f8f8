// A turn by an amount: a full turn is a full turn, and looped it spins without end.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"

namespace engine {
namespace {

struct SpinTweenTest : ::testing::Test {
    Engine e;
    TweenSystem& tweens = e.addModule<TweenSystem>();
    SceneObject& wheel = e.createObject("Wheel");

    SpinTweenTest() { e.log().setEcho(false); }
    float z() const { return wheel.transform().localEulerAngles().z; }
    /// The short way from `a` to `b` in degrees, signed.
    static float step(float a, float b) { return std::remainder(b - a, 360.0f); }
};

TEST_F(SpinTweenTest, AFullTurnSpinsTheWholeWayRoundEveryCycle) {
    struct Row {
        const char* what;
        float by;
        LoopMode loop;
        float timeScale;
        float travelled;  // degrees turned, summed frame by frame, over 2.5 s
        float endZ;       // reading at 2.5 s, from 10 degrees
        bool running;
    } rows[] = {
        {"looped, anticlockwise", 360, LoopMode::Loop, 1, 900, 190, true},
        {"looped, clockwise", -360, LoopMode::Loop, 1, -900, 190, true},
        {"once", 360, LoopMode::None, 1, 360, 10, false},
        {"three quarters and back", 270, LoopMode::PingPong, 1, 135, 10 + 135, true},
        {"paused", 360, LoopMode::Loop, 0, 0, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        wheel.transform().setLocalEulerAngles({0, 0, 10});
        e.clock().setTimeScale(row.timeScale);
        const TweenHandle h = tweens.rotateBy(
            wheel,
            {.to = {0, 0, row.by}, .time = 1, .ease = "linear", .loop = row.loop, .local = true});
        float travelled = 0, last = z(), biggest = 0;
        for (int f = 0; f < 150; ++f) {
            e.runFrame();
            const float d = step(last, z());
            travelled += d;
            biggest = std::max(biggest, std::fabs(d));
            last = z();
        }
        EXPECT_NEAR(travelled, row.travelled, 0.05f);
        EXPECT_NEAR(step(row.endZ, z()), 0, 0.05f);
        EXPECT_LE(biggest, std::fabs(row.by) / 60 + 1e-3f) << "no jump at the end of a cycle";
        EXPECT_EQ(tweens.isRunning(h), row.running);
        tweens.stop(h);
        e.clock().setTimeScale(1);
    }
}

TEST_F(SpinTweenTest, ASpinAndAShortestWayTurnAreDifferentKinds) {
    wheel.transform().setLocalEulerAngles({0, 0, 0});
    tweens.rotateTo(wheel, {.to = {0, 0, 360}, .time = 1, .ease = "linear", .local = true});
    e.runFor(0.5f);
    EXPECT_NEAR(step(0, z()), 0, 1e-3f) << "the shorter way to 360 is no turn at all";
    const TweenHandle spin =
        tweens.rotateBy(wheel, {.to = {0, 0, 360}, .time = 1, .ease = "linear", .local = true});
    EXPECT_TRUE(tweens.isTweening(wheel, TweenKind::RotateBy));
    e.runFor(0.25f);
    EXPECT_NEAR(z(), 90, 0.5f);
    // The same request again is dropped: the spin goes on rather than starting over.
    EXPECT_EQ(
        tweens.rotateBy(wheel, {.to = {0, 0, 360}, .time = 1, .ease = "linear", .local = true}),
        spin);
    tweens.stop(wheel, TweenKind::RotateBy);
    e.runFrame();
    EXPECT_FALSE(tweens.isRunning(spin));
}

}  // namespace
}  // namespace engine
