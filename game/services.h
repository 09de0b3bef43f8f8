// Short ways for the game's scripts to reach the engine's services.
#pragma once

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {
class Device;
class Settings;
class TweenSystem;
class UiSystem;
class InputSystem;
class AdNetwork;
}  // namespace engine

namespace game {

engine::Settings& settings(const engine::Component& c);
engine::Device& device(const engine::Component& c);
engine::TweenSystem& tweens(const engine::Component& c);
engine::UiSystem& ui(const engine::Component& c);
engine::InputSystem& input(const engine::Component& c);
engine::AdNetwork& adNetwork(const engine::Component& c);
/// Whether the device reports a network connection (carrier data or a local network).
bool online(const engine::Component& c);

}  // namespace game
