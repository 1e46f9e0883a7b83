#pragma once

#include "platform/object/World.hpp"
#include "platform/reflect/DataError.hpp"

namespace sneak::game {

// Scene check: every patrol point of a house owner and the player's spawn point must
// stand on the scene's navigation mesh, or the owner walks to nowhere.
void CheckNavPoints(const Scene& scene, DataErrors& errors);

// Adds the check to `sneakhouse check` (once).
void AddNavPointCheck();

} // namespace sneak::game
