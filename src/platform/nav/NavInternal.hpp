#pragma once

// Shared by the navigation sources only: the Detour side of NavMesh and NavAgent.

#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavPath.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <limits>

namespace sneak {

inline constexpr int kMaxPathPolys = 512;
inline constexpr int kMaxStraightCorners = int(NavCorners::kCapacity);

struct NavMesh::Impl {
    NavBakeSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float extents[3] = {1, 3, 1};
    int polyCount = 0;
    bool fromCache = false;
    // Scratch space for queries: nothing is allocated per query.
    dtPolyRef polys[kMaxPathPolys];
    float straight[kMaxStraightCorners * 3];
    unsigned char straightFlags[kMaxStraightCorners];
    dtPolyRef straightRefs[kMaxStraightCorners];

    ~Impl();
    // Nearest polygon within the query extents; 0 when there is none.
    dtPolyRef Nearest(const float* p, float* nearest) const;
    // Path polygons from start to end into `polys`; Invalid when there is none.
    NavPathStatus FindPolys(dtPolyRef startRef, const float* start, dtPolyRef endRef,
                            const float* end, int& count, float* reachedEnd);
    // Length of the straight path through `path` from `start` to `end`.
    float StraightLength(const float* start, const float* end, const dtPolyRef* path, int count);
};

// What an agent keeps between frames.
struct NavAgentState {
    dtPathCorridor corridor;
    const NavMesh* mesh = nullptr; // the mesh it is placed on
    bool placed = false;
    bool warnedOffMesh = false;
    bool hasPath = false;
    bool pending = false;
    Vec3 destination;
    dtPolyRef destRef = 0;
    float destPos[3] = {0, 0, 0};
    NavPathStatus status = NavPathStatus::Invalid;
    float remaining = std::numeric_limits<float>::infinity();
    Vec3 velocity;
    Vec3 written; // object position the agent last wrote or was placed at
};

inline void ToDt(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vec3 FromDt(const float* p) {
    return {p[0], p[1], p[2]};
}

} // namespace sneak
