// Loading a scene file grows in step with its objects, and so does tearing it down: two shapes of
// scene (rows of ten objects, each with a transform and a script referring to its neighbour;
// every object a root referring to the one before by its place among namesakes) at several
// sizes, built and woken the way the engine loads a scene, and destroyed the way a scene change
// destroys the leaving scene. Big-O is reported over the sizes.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/asset_catalogue.h"
#include "engine/content/scene_loader.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace {

using nlohmann::json;

class Neighbour : public engine::Script {
public:
    engine::Ref<engine::SceneObject> next;
    int count = 0;
    static void describe(engine::ScriptType<Neighbour>& t) {
        t.field("next", &Neighbour::next).field("count", &Neighbour::count);
    }
};

// Every object a root of the scene, each referring to the one before by its place among
// namesakes ("/Dot#k").
json flatSceneOf(int objects) {
    json roots = json::array();
    for (int i = 0; i < objects; ++i)
        roots.push_back(
            {{"name", "Dot"},
             {"components",
              {{{"type", "Neighbour"},
                {"next", i == 0 ? json(nullptr) : json("/Dot#" + std::to_string(i - 1))}}}}});
    return {{"objects", roots}};
}

json sceneOf(int objects) {
    json roots = json::array();
    for (int row = 0; row < objects / 10; ++row) {
        json children = json::array();
        for (int i = 0; i < 9; ++i)
            children.push_back({{"name", "Part" + std::to_string(i)},
                                {"transform", {{"position", {i, row, 0}}}},
                                {"components",
                                 {{{"type", "Neighbour"},
                                   {"count", i},
                                   {"next", "../Part" + std::to_string((i + 1) % 9)}}}}});
        roots.push_back({{"name", "Row" + std::to_string(row)}, {"children", children}});
    }
    return {{"objects", roots}};
}

void load(benchmark::State& state, const json& scene) {
    engine::AssetCatalogue assets;
    engine::SceneLoader loader(assets, "/nonexistent");
    for (auto _ : state) {
        auto e = std::make_unique<engine::Engine>();
        e->log().setEcho(false);
        e->scenes().add("Big",
                        [&](engine::Engine& en) { loader.buildScene(en, scene, "big.json"); });
        e->loadScene("Big");
        e->runFrame();
        if (e->activeSceneName() != "Big") state.SkipWithError("the scene did not load");
        // Tearing the scene down is not loading it.
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_LoadScene(benchmark::State& state) {
    engine::registerType<Neighbour>();
    load(state, sceneOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadScene)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LoadFlatScene(benchmark::State& state) {
    engine::registerType<Neighbour>();
    load(state, flatSceneOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadFlatScene)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The leaving scene destroyed by a change to an empty scene: every object disabled, destroyed and
// freed, root by root.
void tearDown(benchmark::State& state, const json& scene) {
    engine::AssetCatalogue assets;
    engine::SceneLoader loader(assets, "/nonexistent");
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>();
        e->log().setEcho(false);
        e->scenes().add("Big",
                        [&](engine::Engine& en) { loader.buildScene(en, scene, "big.json"); });
        e->scenes().add("Empty", [](engine::Engine&) {});
        e->loadScene("Big");
        e->runFrame();
        e->loadScene("Empty");
        state.ResumeTiming();
        e->runFrame();
        state.PauseTiming();
        if (e->activeSceneName() != "Empty") state.SkipWithError("the scene did not change");
        e.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_TearDownScene(benchmark::State& state) {
    engine::registerType<Neighbour>();
    tearDown(state, sceneOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TearDownScene)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_TearDownFlatScene(benchmark::State& state) {
    engine::registerType<Neighbour>();
    tearDown(state, flatSceneOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TearDownFlatScene)
    ->RangeMultiplier(2)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
