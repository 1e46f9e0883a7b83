#pragma once

// The Detour objects behind a NavMesh, for benchmarks and tests that compare the
// facade with the library called directly. Components never use it.

#include "platform/nav/NavMesh.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace sneak {

const dtNavMesh& NativeNavMesh(const NavMesh& mesh);
dtNavMeshQuery& NativeQuery(const NavMesh& mesh);
const dtQueryFilter& NativeFilter(const NavMesh& mesh);

} // namespace sneak
