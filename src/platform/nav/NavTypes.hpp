#pragma once

namespace sneak {

// Registers the navigation components and the `navmesh` object key.
void RegisterNavigationTypes();
// The check that every scene's navigation mesh builds.
void AddNavigationChecks();

} // namespace sneak
