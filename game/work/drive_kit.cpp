#include "game/work/drive_kit.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/script.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "game/services.h"

namespace game::drive {
namespace {

engine::SceneObject& wheel(engine::SceneObject& truck, std::string_view path) {
    engine::SceneObject* o = &truck;
    // Goes one child down per step: "1/0" takes child 1, leaves "0", then takes child 0. An empty
    // path gives the truck itself.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
        // The step must be a whole number within range: "3a", an empty step as in "/1", or "3"
        // below an object with three children all throw.
        if (error != std::errc{} || end != step.data() + step.size() || index >= o->childCount())
            throw engine::MissingReference("no wheel '" + std::string(step) + "' below '" +
                                           o->path() + "'");
        o = &o->child(index);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return *o;
}

}  // namespace

void look(engine::SceneObject& button, float scale) {
    button.transform().setLocalScale({scale, scale, scale});
}

void shake(engine::SceneObject& truck, bool on) {
    truck.get<ViberateObj>().setEnabled(on);
}

void spinWheels(engine::SceneObject& truck, Wheels wheels, float speed) {
    for (std::string_view path : wheels) {
        // Wheels are looked up again on each call, and a bad path throws after the wheels before
        // it have already been changed.
        auto& spinner = wheel(truck, path).get<TyresRotater>();
        spinner.setEnabled(true);
        spinner.speed = speed;
    }
}

float rollingSpin(const engine::SceneObject& truck, engine::Vec3 to) {
    const bool right = to.x >= truck.transform().position().x;
    const bool mirrored = truck.transform().lossyScale().x < 0;
    return right != mirrored ? kForwardSpin : kBackwardSpin;
}

void stopWheels(engine::SceneObject& truck, Wheels wheels) {
    for (std::string_view path : wheels)
        wheel(truck, path).get<TyresRotater>().setEnabled(false);
}

engine::TweenHandle driveTo(engine::Script& owner, engine::SceneObject& truck,
                            const engine::SceneObject& marker, std::function<void()> onArrive) {
    // The duration follows from the distance: 6 units at speed 3 take 2 s.
    return tweens(owner).moveAtSpeed(truck, {.to = marker.transform().position(),
                                             .speed = kSpeed,
                                             .ease = "linear",
                                             .onComplete = std::move(onArrive),
                                             .owner = engine::Ref<engine::Component>(owner)});
}

void halt(engine::Script& owner, engine::SceneObject& truck) {
    tweens(owner).cancelAll(truck);
}

bool standsOn(const engine::SceneObject& truck, const engine::SceneObject& marker) {
    // A squared distance below 1e-10 means the positions are less than 0.00001 units apart, so
    // merely passing near a marker does not count.
    return engine::arrived(truck.transform().position(), marker.transform().position());
}

}  // namespace game::drive
