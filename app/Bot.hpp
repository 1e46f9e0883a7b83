#pragma once

#include <cstdint>

namespace sneak {
class Engine;
}

namespace sneak::bot {

// Plays prank level `level` of "GamePlay" to its end through the player's own inputs:
// the body controller's move and look, and the on-screen buttons clicked as a click
// would. Returns 0 when the level-complete screen shows, 1 with the reason printed
// otherwise (caught, time over, stuck), 2 for a level the scene does not have. With
// `ignoreOwner` it walks straight to the item and the target as if no one were home.
int PlayLevel(Engine& engine, int level, uint32_t seed, bool ignoreOwner = false);

} // namespace sneak::bot
