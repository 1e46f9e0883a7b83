#pragma once

namespace sneak {

// Registers every component type of the runtime with the reflection registry.
void RegisterPlatformTypes();

} // namespace sneak
