#pragma once

namespace sneak {

// Adds `expect animator`: an animator's current state and its bool and trigger
// parameters.
void RegisterAnimatorCommands();

} // namespace sneak
