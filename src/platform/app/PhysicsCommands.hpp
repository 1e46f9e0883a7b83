#pragma once

namespace sneak {

// Adds `expect velocity`: a rigid body's linear velocity.
void RegisterPhysicsCommands();

} // namespace sneak
