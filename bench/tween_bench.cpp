// Per-frame cost of running tweens: 10,000 at once, each advanced one 60 fps frame. Reported per
// tween per frame. The tweens ping-pong (or go far), so none ends while it is measured.
#include <benchmark/benchmark.h>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"
#include "engine/tween/tween_system.h"

namespace {

constexpr int kTweens = 10'000;
constexpr float kFrame = 1.0f / 60;

class Receiver : public engine::Script {
public:
    float last = 0;
    static void describe(engine::ScriptType<Receiver>& t) { t.method("Step", &Receiver::Step); }
    void Step(float v) { last = v; }
};

void report(benchmark::State& state) {
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A third each of moves, rotations and scales on root objects: the common case of the scenes.
void BM_KeywordTweensMixed(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& tweens = e.addModule<engine::TweenSystem>();
    for (int i = 0; i < kTweens; ++i) {
        engine::SceneObject& o = e.createObject("O");
        const float f = static_cast<float>(i % 100) / 100;
        const engine::TweenArgs args{.to = {f, 1 - f, 0.5f},
                                     .time = 0.5f + f,
                                     .ease = "easeInOutQuad",
                                     .loop = engine::LoopMode::PingPong};
        if (i % 3 == 0) tweens.moveTo(o, args);
        if (i % 3 == 1)
            tweens.rotateTo(o, {.to = {0, 0, 90 * f},
                                .time = 1,
                                .ease = "linear",
                                .loop = engine::LoopMode::PingPong});
        if (i % 3 == 2) tweens.scaleTo(o, args);
    }
    for (auto _ : state)
        tweens.advanceTweens(kFrame);
    report(state);
}
BENCHMARK(BM_KeywordTweensMixed)->Unit(benchmark::kMicrosecond);

// World moves of children: each step goes through the parent's inverse transform.
void BM_KeywordMovesUnderRotatedParents(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& tweens = e.addModule<engine::TweenSystem>();
    engine::SceneObject& parent = e.createObject("Parent");
    parent.transform().setLocalEulerAngles({0, 0, 30});
    parent.transform().setLocalScale({2, 2, 1});
    for (int i = 0; i < kTweens; ++i) {
        engine::SceneObject& o = e.createObject("O", &parent);
        tweens.moveTo(o, {.to = {3, 4, 0},
                          .time = 1,
                          .ease = "easeOutExpo",
                          .loop = engine::LoopMode::PingPong});
    }
    for (auto _ : state)
        tweens.advanceTweens(kFrame);
    report(state);
}
BENCHMARK(BM_KeywordMovesUnderRotatedParents)->Unit(benchmark::kMicrosecond);

void BM_SpeedBasedMoves(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& tweens = e.addModule<engine::TweenSystem>();
    for (int i = 0; i < kTweens; ++i) {
        engine::SceneObject& o = e.createObject("O");
        tweens.moveAtSpeed(o, {.to = {1e6f, 0, 0}, .speed = 3, .onComplete = [] {}});
    }
    for (auto _ : state)
        tweens.advanceTweens(kFrame);
    report(state);
}
BENCHMARK(BM_SpeedBasedMoves)->Unit(benchmark::kMicrosecond);

// Value tweens reporting every step by method name to a script: the by-name call dominates.
void BM_ValueTweensReportingByName(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& tweens = e.addModule<engine::TweenSystem>();
    for (int i = 0; i < kTweens; ++i) {
        engine::SceneObject& o = e.createObject("O");
        o.add<Receiver>();
        tweens.valueTo(o, {.from = 0,
                           .to = 1,
                           .time = 3,
                           .ease = "linear",
                           .loop = engine::LoopMode::PingPong,
                           .onUpdate = "Step"});
    }
    for (auto _ : state)
        tweens.advanceTweens(kFrame);
    report(state);
}
BENCHMARK(BM_ValueTweensReportingByName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
