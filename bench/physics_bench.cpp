// Costs of the 3D physics: ray casts from the camera through screen points against a screenful
// of colliders (the drop checks and nozzles cast one or two a frame), and one physics step of a
// stack of dynamic boxes (the crane's tiles, many times over).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_3d.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

void addCamera(Engine& e) {
    SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setLocalPosition({0, 0, -10});
    cam.add<Camera>();
}

// 200 boxes on a 20 x 10 grid over the screen, on layers 8..11.
void addGrid(Engine& e) {
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = e.createObject("Box");
        o.setLayer(8 + i % 4);
        o.transform().setLocalPosition({-9.0f + static_cast<float>(i % 20) * 0.95f,
                                        -4.5f + static_cast<float>(i / 20) * 1.0f, 0});
        o.add<BoxCollider>().size = {0.8f, 0.8f, 0.2f};
    }
}

std::vector<Vec2> screenPoints() {
    std::vector<Vec2> points;
    Random random(3);
    for (int i = 0; i < 1024; ++i)
        points.push_back({random.range(0.0f, 1920.0f), random.range(0.0f, 1080.0f)});
    return points;
}

// What a script pays: the main camera is looked up, then the ray is cast (half the layers).
void BM_RaycastFromCameraAgainst200Colliders(benchmark::State& state) {
    Engine e;
    e.log().setEcho(false);
    auto& physics = e.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
    addCamera(e);
    addGrid(e);
    e.runFrame();
    const std::vector<Vec2> points = screenPoints();
    const int mask = layerBit(8) | layerBit(10);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        auto hit = physics.raycastFromCamera(points[i++ & 1023], mask);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["hit_share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastFromCameraAgainst200Colliders);

// The ray cast alone, rays made beforehand.
void BM_RaycastAgainst200Colliders(benchmark::State& state) {
    Engine e;
    e.log().setEcho(false);
    auto& physics = e.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
    addCamera(e);
    addGrid(e);
    e.runFrame();
    std::vector<Ray> rays;
    for (Vec2 p : screenPoints())
        rays.push_back(Camera::main(e)->screenPointToRay(p));
    const int mask = layerBit(8) | layerBit(10);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(physics.raycast(rays[i++ & 1023], mask));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RaycastAgainst200Colliders);

// 50 dynamic unit boxes stacked on a static ground in `columns` columns, settled for a second;
// one fixed 50 Hz step. A single column of 50 does not stand (the solver cannot hold it) and
// ends as boxes lying on the ground; top_box_y tells which case was measured.
void BM_PhysicsStepWith50StackedBoxes(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    Engine e;
    e.log().setEcho(false);
    auto& physics = e.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
    SceneObject& ground = e.createObject("Ground");
    ground.transform().setLocalPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {40, 1, 4};
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = e.createObject("Box");
        const int column = i % columns, level = i / columns;
        o.transform().setLocalPosition(
            {static_cast<float>(column) * 2.0f, 0.5f + static_cast<float>(level) * 1.001f, 0});
        o.add<BoxCollider>();
        o.add<Rigidbody>();
        boxes.push_back(&o);
    }
    for (int i = 0; i < 50; ++i)
        physics.stepPhysics(Clock::kFixedStep);  // settle for a second
    for (auto _ : state)
        physics.stepPhysics(Clock::kFixedStep);
    float top = 0;
    for (SceneObject* o : boxes)
        top = std::max(top, o->transform().position().y);
    state.counters["top_box_y"] = top;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepWith50StackedBoxes)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
