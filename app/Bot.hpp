#pragma once

#include <cstdint>

namespace sneak {
class Engine;
}

namespace sneak::bot {

// What the bot knows of the owner: what a player would see and hear of him, everything
// (where he is through walls, where he walks to), or nothing at all.
enum class BotMode { Perceiving, AllKnowing, IgnoreOwner };

// Plays prank level `level` of "GamePlay" to its end through the player's own inputs:
// the body controller's move and look, and the on-screen buttons clicked as a click
// would. Returns 0 when the level-complete screen shows, 1 with the reason printed
// otherwise (caught, time over, stuck), 2 for a level the scene does not have.
int PlayLevel(Engine& engine, int level, uint32_t seed, BotMode mode = BotMode::Perceiving);

} // namespace sneak::bot
