#pragma once

namespace sneak {

// Adds the scenario commands of the input layer: `touch` to put fingers down, move
// and lift them, `expect touch` and `expect cursor` (see their usage in the command
// table). Touches fed by a script show up at the next frame, as a device's would.
void RegisterTouchCommands();

} // namespace sneak
