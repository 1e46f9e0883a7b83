#pragma once

// The Bullet world behind a PhysicsWorld, for benchmarks and tests that compare the
// facade with the library called directly. Components never use it.

#include "platform/physics/PhysicsWorld.hpp"

class btDiscreteDynamicsWorld;

namespace sneak {

// Synced with every transform before it is returned. Each collider's broadphase group
// is 1 << its layer, so a direct ray can filter layers with the group mask.
btDiscreteDynamicsWorld& NativeWorld(PhysicsWorld& world);

} // namespace sneak
