// The game's 3D world on Bullet (see bullet_world.cpp for what it does and does not support).
#pragma once

#include <memory>

#include "engine/physics/world_3d.h"

namespace engine {

/// A new, empty Bullet world; gravity in world units per second squared.
std::unique_ptr<World3D> makeBulletWorld(Vec3 gravity);

}  // namespace engine
