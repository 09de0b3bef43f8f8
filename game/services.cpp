/*
 * Looks each service up in the engine that owns the given component, so scripts keep no service
 * pointers of their own. The header only forward-declares the services; a script that calls one
 * must include that service's header too.
 */
#include "game/services.h"

#include "engine/input/input_system.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"

namespace game {

engine::Settings& settings(const engine::Component& c) {
    return c.engine().module<engine::Settings>();
}
engine::Device& device(const engine::Component& c) {
    return c.engine().module<engine::Device>();
}
engine::TweenSystem& tweens(const engine::Component& c) {
    return c.engine().module<engine::TweenSystem>();
}
engine::UiSystem& ui(const engine::Component& c) {
    return c.engine().module<engine::UiSystem>();
}
engine::InputSystem& input(const engine::Component& c) {
    return c.engine().module<engine::InputSystem>();
}
engine::AdNetwork& adNetwork(const engine::Component& c) {
    return c.engine().module<engine::AdNetwork>();
}

// Tells only that some network is there, not that a server can be reached.
bool online(const engine::Component& c) {
    return device(c).reachability() != engine::Reachability::None;
}

}  // namespace game
