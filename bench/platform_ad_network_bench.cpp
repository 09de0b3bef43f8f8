// What the simulated advertising network adds to a frame: nothing due (the usual frame), and an
// event handed from the main thread to the worker and back through the main-thread queue.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"

namespace {

struct Owner : engine::Trackable {};

void BM_AdFrameNothingDue(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& n = e.addModule<engine::AdNetwork>(std::make_unique<engine::SimulatedAdNetwork>(
        engine::SimulatedAdConfig{}, [] { return engine::Reachability::Local; }));
    auto ad = n.createInterstitial("test-interstitial");
    ad->load({});
    e.runFor(1);
    for (auto _ : state)
        e.runFrame();
}
BENCHMARK(BM_AdFrameNothingDue);

void BM_AdEventRoundTrip(benchmark::State& state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& n = e.addModule<engine::AdNetwork>(std::make_unique<engine::SimulatedAdNetwork>(
        engine::SimulatedAdConfig{}, [] { return engine::Reachability::Local; }));
    auto ad = n.createInterstitial("test-interstitial");
    Owner owner;
    int failures = 0;
    ad->on(engine::AdEvent::FailedToShow, owner, "count",
           [&](const engine::AdEventArgs&) { ++failures; });
    for (auto _ : state) {
        ad->show();    // not loaded: a failed-to-show event, due at once
        e.runFrame();  // handed to the worker, raised into the queue
        e.runFrame();  // drained: the handler runs
    }
    if (failures != static_cast<int>(state.iterations())) state.SkipWithError("events were lost");
}
BENCHMARK(BM_AdEventRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
