#pragma once

namespace sneak {

// Adds `expect nav`: a navigation agent's destination, path status and remaining
// distance.
void RegisterNavCommands();

} // namespace sneak
