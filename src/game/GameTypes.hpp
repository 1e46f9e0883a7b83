#pragma once

namespace sneak::game {

// The game's component types, scenario commands and scene checks.
void RegisterGameTypes();
void RegisterGameCommands();
void AddGameChecks();

// Start-up registration of the runtime and the game: types, then commands, then
// checks. Called before an engine is created; calling it again changes nothing.
void RegisterAll();

} // namespace sneak::game
