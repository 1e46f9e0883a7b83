#pragma once

namespace sneak {

// The runtime's part of start-up registration; the app calls all three once, in this
// order, before it creates the engine.
// Every component type of the runtime, with the reflection registry.
void RegisterPlatformTypes();
// The runtime's scenario commands.
void RegisterPlatformCommands();
// The checks every scene load runs (physics values, navigation, animators, callbacks,
// button actions).
void AddPlatformChecks();

} // namespace sneak
