// What one operation costs as the scene grows: each is measured among 100, 1,000 and 10,000
// other root objects (with a child each), every one of them with a running move tween but for
// the destroy benchmark, so that an operation that looks
// at more than it touches shows as a cost that climbs with the size. Big-O is reported over the
// sizes; an operation proportional to what it touches reports o(1).
//
//   find        a lookup by path ("/Obj7/Child"), the target among the first roots
//   retarget    a new target for one object's moving tween (it replaces the running one)
//   stopAll     stopping one object's tweens
//   destroy     destroying the newest root (with its tween) at the end of a frame, less the frame
//               (noisy: the difference of two frames)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// N roots "Obj0".."ObjN-1", each with a child and a long ping-pong move, the engine in a scene.
struct Crowd {
    engine::Engine e;
    engine::TweenSystem& tweens;
    std::vector<engine::SceneObject*> objects;
    explicit Crowd(int n, bool moving = true) : tweens(e.addModule<engine::TweenSystem>()) {
        e.log().setEcho(false);
        e.scenes().add("Crowd", [n](engine::Engine& en) {
            for (int i = 0; i < n; ++i)
                en.createObject("Child", &en.createObject("Obj" + std::to_string(i)));
        });
        e.loadScene("Crowd");
        e.runFrame();
        for (int i = 0; i < n; ++i) {
            engine::SceneObject* o = e.find("/Obj" + std::to_string(i));
            objects.push_back(o);
            if (moving)
                tweens.moveTo(*o, {.to = {float(i), 5, 0},
                                   .time = 1000,
                                   .ease = "linear",
                                   .loop = engine::LoopMode::PingPong});
        }
        e.runFrame(kFrame);
    }
};

void BM_FindByPath(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    const std::string path = "/Obj7/Child";
    for (auto _ : state)
        benchmark::DoNotOptimize(c.e.find(path));
    state.SetComplexityN(state.range(0));
}

void BM_RetargetMovingTween(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    engine::SceneObject& o = *c.objects[7];
    float x = 0;
    long since = 0;
    for (auto _ : state) {
        c.tweens.moveTo(o, {.to = {x += 1, 1, 0}, .time = 1000, .ease = "linear"});
        if (++since == 1000) {  // the replaced tweens are swept by a frame
            state.PauseTiming();
            c.e.runFrame(kFrame);
            since = 0;
            state.ResumeTiming();
        }
    }
    state.SetComplexityN(state.range(0));
}

void BM_StopAll(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    engine::SceneObject& o = *c.objects[7];
    long since = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.tweens.moveTo(o, {.to = {1, 1, 0}, .time = 1000, .ease = "linear"});
        if (++since == 1000) {  // the stopped tweens are swept by a frame
            c.e.runFrame(kFrame);
            since = 0;
        }
        state.ResumeTiming();
        c.tweens.stopAll(o);
    }
    state.SetComplexityN(state.range(0));
}

// The frame with one object to destroy, less the same frame with none; here the other objects
// stand still, so that the frame itself stays small.
void BM_DestroyObject(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        engine::SceneObject& o = c.e.createObject("Doomed");
        c.tweens.moveTo(o, {.to = {1, 1, 0}, .time = 1000, .ease = "linear"});
        c.e.runFrame(kFrame);
        c.e.destroy(o);
        state.ResumeTiming();
        c.e.runFrame(kFrame);
    }
    state.SetComplexityN(state.range(0));
}

void BM_FrameWithNothingDestroyed(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        engine::SceneObject& o = c.e.createObject("Doomed");
        c.tweens.moveTo(o, {.to = {1, 1, 0}, .time = 1000, .ease = "linear"});
        c.e.runFrame(kFrame);
        state.ResumeTiming();
        c.e.runFrame(kFrame);
        state.PauseTiming();
        c.e.destroy(o);
        c.e.runFrame(kFrame);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

#define GROWTH(name) \
    BENCHMARK(name)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond)->Complexity()
GROWTH(BM_FindByPath);
GROWTH(BM_RetargetMovingTween);
GROWTH(BM_StopAll);
GROWTH(BM_DestroyObject);
GROWTH(BM_FrameWithNothingDestroyed);

}  // namespace

BENCHMARK_MAIN();
