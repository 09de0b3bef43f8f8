// Per-frame cost of the engine core: many active objects with one script each, and many
// pending delayed calls. Reported per object (or call) per frame.
#include <benchmark/benchmark.h>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace {

class Spinner : public engine::Script {
public:
    float angle = 0;
    static void describe(engine::ScriptType<Spinner>& t) { t.method("Later", &Spinner::Later); }
    void Later() { angle += 1; }

protected:
    void onFrame() override { angle += time().deltaTime(); }
};

void BM_FrameWithScriptedObjects(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        e.createObject("O").add<Spinner>();
    e.runFrame();
    for (auto _ : state)
        e.runFrame();
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithScriptedObjects)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPendingDelayedCalls(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    const auto n = static_cast<int>(state.range(0));
    auto& s = e.createObject("O").add<Spinner>();
    s.setEnabled(false);
    // Far in the future, so they stay pending for the whole run.
    for (int i = 0; i < n; ++i)
        s.callLater("Later", 1e6f + static_cast<float>(i));
    e.runFrame();
    for (auto _ : state)
        e.runFrame();
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithPendingDelayedCalls)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_DelayedCallsFallingDue(benchmark::State& state) {
    // 10,000 calls scheduled and run every frame: the cost of the heap itself.
    engine::Engine e;
    e.log().setEcho(false);
    auto& s = e.createObject("O").add<Spinner>();
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i)
            s.callLater("Later", 0);
        e.runFrame();
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10'000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallsFallingDue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
