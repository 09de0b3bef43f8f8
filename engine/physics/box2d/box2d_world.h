// The game's 2D world on Box2D (see box2d_world.cpp for what it does and does not support).
#pragma once

#include <memory>

#include "engine/physics/world_2d.h"

namespace engine {

/// A new, empty Box2D world; gravity in world units per second squared.
std::unique_ptr<World2D> makeBox2DWorld(Vec2 gravity);

}  // namespace engine
