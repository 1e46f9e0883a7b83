#pragma once

#include "platform/object/World.hpp"
#include "platform/reflect/DataError.hpp"

namespace sneak::game {

// Scene check of the prank levels: every level has the item and the target its task
// needs, the owner has a patrol for it, and both can be reached on foot from the
// player's spawn point.
void CheckPrankLevels(const Scene& scene, DataErrors& errors);

// Adds the check to `sneakhouse check` (once); loads do not run it.
void AddPrankCheck();

} // namespace sneak::game
