#pragma once

namespace sneak {

// Registers the navigation components, the `navmesh` object key and the check that
// every scene's navigation mesh builds.
void RegisterNavigationTypes();

} // namespace sneak
