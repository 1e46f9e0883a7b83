#pragma once

namespace sneak {

// Enters the runner's own commands into the scenario command table: the store, scene
// loads, stepping, buttons, operations, fields and the transform, and their
// expectations. The table does this itself before its first use.
void RegisterBuiltinScenarioCommands();

} // namespace sneak
