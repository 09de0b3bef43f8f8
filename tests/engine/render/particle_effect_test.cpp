/*
 * Runs particle effects inside a real Engine, frame by frame, and checks what shows from outside:
 * the particle count, the playing and emitting flags, and each view's position, size and colour. A
 * test sets the fields it cares about on a quiet effect, starts it, lets the engine run for some
 * seconds and compares the outcome with hand-worked numbers. Simulated time moves in whole frames,
 * so counts and distances that depend on elapsed time are mostly given some slack.
 */
#include "engine/render/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

struct ParticleTest : ::testing::Test {
    // Every test gets a new fixture from GoogleTest, so clock, scene and random state never carry
    // over from one test to the next.
    Engine e;
    ParticleTest() { e.log().setEcho(false); }

    // A quiet effect: no rate, straight up at 2 units per second, long-lived, not playing yet.
    // Built as content is: the fields are set before the object wakes.
    ParticleEffect& effect(const char* name = "Fx", SceneObject* parent = nullptr) {
        // The guard lives until the function returns, after playOnAwake has been turned off.
        // Waking inside add() would see its default, which starts the effect by itself.
        auto building = e.deferLifecycle();
        SceneObject& o = e.createObject(name, parent);
        auto& fx = o.add<ParticleEffect>();
        fx.playOnAwake = false;
        fx.rateOverTime = 0;
        fx.spreadAngle = 0;
        // Ten seconds outlasts the runs that keep this value, so there the living particles are
        // all the particles born.
        fx.startLifetime = {10, 10};
        return fx;
    }
    static std::vector<ParticleView> views(const ParticleEffect& fx) { return fx.particleViews(); }
};

TEST_F(ParticleTest, RateAndBurstsDecideHowManyAreBorn) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleBurst> bursts;
        bool looping;
        float duration;
        float seconds;
        std::size_t expected;
    };
    // Rate gives 30 x 2 = 60, or 30 x 0.5 = 15 when emission ends with the cycle. The looping
    // bursts give 5 + 3 in the first second and 5 more at 1.0; the next 3 would be due at 1.5,
    // after the run. The last case adds 10 x 1 and 4.
    const Case cases[] = {
        {"30 a second for 2 s", 30, {}, true, 5, 2.0f, 60},
        {"rate stops with a cycle that does not loop", 30, {}, false, 0.5f, 2.0f, 15},
        {"a burst at the start", 0, {{0, 5}}, false, 1, 0.1f, 5},
        {"two bursts", 0, {{0, 5}, {0.5f, 3}}, false, 1, 0.6f, 8},
        {"bursts again each loop", 0, {{0, 5}, {0.5f, 3}}, true, 1, 1.1f, 13},
        {"burst and rate together", 10, {{0.2f, 4}}, true, 5, 1.0f, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEffect& fx = effect();
        fx.rateOverTime = c.rate;
        fx.bursts = c.bursts;
        fx.looping = c.looping;
        fx.duration = c.duration;
        fx.play();
        e.runFor(c.seconds);
        // The frames sum their float times: a particle due right at the end may still be owed.
        EXPECT_GE(fx.particleCount() + 1, c.expected);
        // No slack upwards: a burst fired twice or a particle born too early must fail.
        EXPECT_LE(fx.particleCount(), c.expected);
        // The cases share one engine, so the old effect is destroyed and a frame run before the
        // next one is made.
        e.destroy(fx.object());
        e.runFrame();
    }
}

TEST_F(ParticleTest, MaxParticlesCapsTheCount) {
    ParticleEffect& fx = effect();
    fx.bursts = {{0, 50}};
    fx.maxParticles = 20;
    fx.play();
    e.runFor(0.1f);
    EXPECT_EQ(fx.particleCount(), 20u);
}

// At 0.4 s eight particles have been born and those older than 0.3 s are gone, leaving about 6. At
// 0.6 s the 0.5 s cycle is over, but the last births live until about 0.8 s. At 0.9 s nothing is
// left, and only then does isPlaying() turn false.
TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifeAndANonLoopingEffectThenStopsPlaying) {
    ParticleEffect& fx = effect();
    fx.looping = false;
    fx.duration = 0.5f;
    fx.rateOverTime = 20;
    fx.startLifetime = {0.3f, 0.3f};
    fx.play();
    e.runFor(0.4f);
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_TRUE(fx.isEmitting());
    EXPECT_NEAR(static_cast<float>(fx.particleCount()), 6, 1)
        << "0.3 s of particles at 20 a second";
    e.runFor(0.2f);
    EXPECT_FALSE(fx.isEmitting());
    EXPECT_TRUE(fx.isPlaying()) << "its last particles still fly";
    e.runFor(0.3f);
    EXPECT_EQ(fx.particleCount(), 0u);
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsTheParticlesDieOutWhileClearRemovesThem) {
    ParticleEffect& fx = effect();
    fx.rateOverTime = 50;
    fx.startLifetime = {0.5f, 0.5f};
    fx.play();
    e.runFor(1.0f);
    // Births and deaths balance at about 50 x 0.5 = 25 living particles.
    const std::size_t living = fx.particleCount();
    EXPECT_GT(living, 20u);
    fx.stop();
    // Unlike a cycle that runs out, stop() ends isPlaying() at once, though particles are still in
    // the air.
    EXPECT_FALSE(fx.isPlaying());
    e.runFor(0.2f);
    EXPECT_GT(fx.particleCount(), 0u);
    // After 0.2 s only those born in the last 0.3 s before the stop remain, about 15. After 0.6 s
    // all have passed their 0.5 s life.
    EXPECT_LT(fx.particleCount(), living);
    e.runFor(0.4f);
    EXPECT_EQ(fx.particleCount(), 0u);

    fx.play();
    e.runFor(0.5f);
    EXPECT_GT(fx.particleCount(), 0u);
    fx.clear();
    EXPECT_EQ(fx.particleCount(), 0u);
    EXPECT_TRUE(fx.isPlaying()) << "clearing does not stop it";
}

TEST_F(ParticleTest, PlayingAgainWhilePlayingChangesNothingButRestartsAFinishedCycle) {
    ParticleEffect& fx = effect();
    fx.looping = false;
    fx.duration = 0.5f;
    fx.startLifetime = {0.2f, 0.2f};
    fx.bursts = {{0, 4}};
    fx.play();
    e.runFor(0.1f);
    // The first burst is still alive here, as it lives 0.2 s. Had this call restarted the cycle,
    // the count below would be 8.
    fx.play();
    e.runFor(0.05f);
    EXPECT_EQ(fx.particleCount(), 4u) << "no second burst";
    e.runFor(1.0f);
    EXPECT_FALSE(fx.isPlaying());
    fx.play();
    e.runFor(0.05f);
    EXPECT_EQ(fx.particleCount(), 4u) << "a new cycle, a new burst";
}

TEST_F(ParticleTest, PlayOnAwakeStartsWhenTheObjectIsActivatedAndDeactivatingClears) {
    SceneObject& debris = e.createObject("Debris");
    // Deactivated before the component is added, so playOnAwake has nothing to act on until
    // setActive(true).
    debris.setActive(false);
    auto& fx = debris.add<ParticleEffect>();
    fx.rateOverTime = 20;
    ParticleEffect& manual = effect("Manual");
    manual.rateOverTime = 20;
    e.runFor(0.5f);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_FALSE(manual.isPlaying()) << "without playOnAwake it waits for play()";

    debris.setActive(true);
    e.runFor(0.5f);
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_GT(fx.particleCount(), 5u);
    debris.setActive(false);
    // No frame runs in between: deactivating must clear the particles and the playing state right
    // away.
    EXPECT_EQ(fx.particleCount(), 0u);
    EXPECT_FALSE(fx.isPlaying());
    manual.object().setActive(false);
    manual.play();
    EXPECT_FALSE(manual.isPlaying()) << "an inactive effect ignores play()";
}

TEST_F(ParticleTest, PlayAndStopReachChildrenUnlessTold) {
    ParticleEffect& parent = effect("Burst");
    ParticleEffect& child = effect("Sparks", &parent.object());
    ParticleEffect& grandchild = effect("Smoke", &child.object());
    parent.play(false);
    EXPECT_TRUE(parent.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    // Puts the parent back to stopped, so that the next play() is a real start and not a repeated
    // call.
    parent.stop(false);
    parent.play();
    EXPECT_TRUE(child.isPlaying());
    EXPECT_TRUE(grandchild.isPlaying());
    child.stop(false);
    EXPECT_TRUE(grandchild.isPlaying());
    // The child is already stopped, yet the call must still pass through it to reach the
    // grandchild.
    parent.stop();
    EXPECT_FALSE(parent.isPlaying());
    EXPECT_FALSE(grandchild.isPlaying());
}

TEST_F(ParticleTest, ParticlesFlyOutAlongTheTurnedDirectionAndFallUnderGravity) {
    ParticleEffect& fx = effect();
    fx.object().transform().setLocalPosition({1, 2, 0});
    fx.object().transform().setLocalEulerAngles({0, 0, -90});  // "up" now points right
    fx.bursts = {{0, 1}};
    fx.startSpeed = {3, 3};
    fx.play();
    e.runFrame();  // born this frame
    e.runFor(1.0f);
    auto v = views(fx);
    ASSERT_EQ(v.size(), 1u);
    // Views give world positions: from x = 1, three units a second for one second to the right end
    // at x = 4, with y still 2. The slack covers about a frame of flight.
    EXPECT_NEAR(v[0].position.x, 1 + 3.0f, 0.06f);
    EXPECT_NEAR(v[0].position.y, 2, 1e-3f);

    // With gravity and in world space: y falls by about g t^2 / 2, whatever the turn.
    ParticleEffect& rock = effect("Rock");
    rock.simulationSpace = SimulationSpace::World;
    rock.object().transform().setLocalEulerAngles({0, 0, 30});
    rock.bursts = {{0, 1}};
    rock.startSpeed = {0, 0};
    rock.gravityModifier = 1;
    rock.play();
    e.runFrame();
    e.runFor(1.0f);
    v = views(rock);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].position.x, 0, 1e-4f);
    // 9.81 x 1 / 2 = 4.905 units down. The wider tolerance allows for motion summed frame by
    // frame, and x staying 0 shows that the 30 degree turn does not bend gravity.
    EXPECT_NEAR(v[0].position.y, -9.81f / 2, 0.15f);
}

TEST_F(ParticleTest, DampingSlowsParticlesDown) {
    ParticleEffect& fx = effect();
    fx.bursts = {{0, 1}};
    fx.startSpeed = {2, 2};
    fx.damping = 2;
    fx.play();
    e.runFrame();
    e.runFor(3.0f);
    const float travelled = views(fx)[0].position.y;
    // A speed fading as exp(-2t) would carry it 2 / 2 = 1 unit in the end, between the two bounds.
    EXPECT_GT(travelled, 0.5f);
    EXPECT_LT(travelled, 1.2f) << "undamped it would have gone 6 units";
}

TEST_F(ParticleTest, SizeAndColourChangeOverLife) {
    ParticleEffect& fx = effect();
    fx.bursts = {{0, 1}};
    fx.startLifetime = {2, 2};
    fx.startSize = {0.8f, 0.8f};
    fx.endSizeScale = 0;
    fx.startColor = {1, 1, 1, 1};
    fx.endColor = {0.5f, 0.5f, 0.5f, 0};
    fx.play();
    e.runFrame();
    auto v = views(fx);
    ASSERT_EQ(v.size(), 1u);
    // In its first frame a particle still has exactly its start values.
    EXPECT_FLOAT_EQ(v[0].size, 0.8f);
    EXPECT_EQ(v[0].color, (Color{1, 1, 1, 1}));
    e.runFor(1.0f);
    v = views(fx);
    // Half of the 2 s life has passed, so each value is halfway: size 0.8 to 0 gives 0.4, alpha 1
    // to 0 gives 0.5, red 1 to 0.5 gives 0.75.
    EXPECT_NEAR(v[0].size, 0.4f, 0.01f);
    EXPECT_NEAR(v[0].color.a, 0.5f, 0.01f);
    EXPECT_NEAR(v[0].color.r, 0.75f, 0.01f);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheirObjectAndWorldOnesStay) {
    ParticleEffect& local = effect("Local");
    ParticleEffect& world = effect("World");
    world.simulationSpace = SimulationSpace::World;
    for (ParticleEffect* fx : {&local, &world}) {
        fx->bursts = {{0, 1}};
        // Without speed of their own, particles can only change place through their object.
        fx->startSpeed = {0, 0};
        fx->play();
    }
    e.runFrame();
    local.object().transform().setLocalPosition({5, 0, 0});
    world.object().transform().setLocalPosition({5, 0, 0});
    e.runFrame();
    EXPECT_NEAR(views(local)[0].position.x, 5, 1e-5f);
    EXPECT_NEAR(views(world)[0].position.x, 0, 1e-5f);
}

TEST_F(ParticleTest, TheObjectsScaleScalesSizesAndDistances) {
    // Under a UI canvas scaled 0.01: 100 own units of speed and size are 1 world unit.
    SceneObject& canvas = e.createObject("Canvas");
    canvas.transform().setLocalScale({0.01f, 0.01f, 0.01f});
    ParticleEffect& fx = effect("Foam", &canvas);
    fx.bursts = {{0, 1}};
    fx.startSpeed = {100, 100};
    fx.startSize = {50, 50};
    fx.play();
    e.runFrame();
    e.runFor(1.0f);
    auto v = views(fx);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].position.y, 1.0f, 0.02f);
    EXPECT_NEAR(v[0].size, 0.5f, 1e-5f);
}

TEST_F(ParticleTest, ScaledTimeZeroFreezesTheEffect) {
    ParticleEffect& fx = effect();
    fx.rateOverTime = 20;
    fx.play();
    e.runFor(0.5f);
    const auto before = views(fx);
    e.clock().setTimeScale(0);
    e.runFor(1.0f);
    const auto after = views(fx);
    // Equal sizes show that nothing was born either, where 20 more would have come in a second of
    // normal time. They also keep the index below valid for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].position, after[i].position);
}

TEST_F(ParticleTest, SpreadIsRandomWithinTheConeAndRepeatsWithTheSameSeed) {
    auto run = [](std::uint64_t seed) {
        // A new engine for each run leaves the seed as the only difference between runs.
        Engine en;
        en.log().setEcho(false);
        en.random().seed(seed);
        // No play() is needed: the default playOnAwake starts it, and the fields are set before
        // the first frame.
        auto& fx = en.createObject("Fx").add<ParticleEffect>();
        fx.rateOverTime = 0;
        fx.bursts = {{0, 40}};
        fx.spreadAngle = 60;
        fx.startSpeed = {1, 1};
        fx.startLifetime = {5, 5};
        en.runFrame();
        en.runFor(1.0f);
        std::vector<float> angles;
        for (const ParticleView& v : fx.particleViews())
            angles.push_back(std::atan2(v.position.y, v.position.x) * kRadToDeg);
        return angles;
    };
    const auto a = run(7);
    ASSERT_EQ(a.size(), 40u);
    float lo = 180, hi = 0;
    for (float deg : a) {
        lo = std::min(lo, deg);
        hi = std::max(hi, deg);
    }
    // The angle is the full width of the cone: 60 degrees around straight up, 90, gives 60 to 120.
    EXPECT_GE(lo, 60.0f - 1e-3f);
    EXPECT_LE(hi, 120.0f + 1e-3f);
    EXPECT_GT(hi - lo, 30.0f) << "spread out, not all in one line";
    // The comparison is exact, in value and in order.
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}

}  // namespace
}  // namespace engine
