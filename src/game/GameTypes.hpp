#pragma once

namespace sneak::game {

// Registers the runtime's and the game's component types (idempotent).
void RegisterAllTypes();

} // namespace sneak::game
