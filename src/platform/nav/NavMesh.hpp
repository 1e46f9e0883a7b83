#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/nav/NavPath.hpp"
#include "platform/reflect/DataError.hpp"

#include <memory>
#include <string>
#include <vector>

namespace sneak {

struct Scene;

struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45;
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
};

// World-space triangles to bake, each walkable or an obstacle.
struct NavBakeInput {
    NavBakeSettings settings;
    std::vector<Vec3> verts;
    std::vector<int> indices;   // three per triangle
    std::vector<bool> walkable; // one per triangle
    void Add(const std::vector<Vec3>& v, const std::vector<int>& tris, bool isWalkable);
};

// A baked navigation mesh and the queries on it. Queries share scratch space: use one
// mesh from one thread.
class NavMesh {
public:
    // Null with the reason in `error` when no mesh comes out of the input.
    static std::unique_ptr<NavMesh> Bake(const NavBakeInput& input, std::string& error);
    // From a scene's objects marked `navmesh` and its NavMeshSettings. Null with no
    // errors when nothing is marked; null with errors (file, object, reason) when the
    // marked objects give no mesh.
    static std::unique_ptr<NavMesh> Bake(const Scene& scene, DataErrors& errors);
    // The input a scene bakes from; false with errors when its marks are unusable.
    static bool Gather(const Scene& scene, NavBakeInput& input, DataErrors& errors);
    // Bakes the scene afresh into the cache file beside its scene file, which scene bakes
    // use while it was made from the same input. Failed with errors; NoMesh (or Removed,
    // with an old file gone) for a scene with nothing marked.
    enum class CacheWrite { Written, UpToDate, NoMesh, Removed, Failed };
    static CacheWrite WriteCache(const Scene& scene, DataErrors& errors);
    // Drops the bakes kept in the process, so the next bake of a scene reads or bakes.
    static void ForgetBakes();

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavBakeSettings& Settings() const;
    // True when the mesh came from a scene's cache file rather than a bake.
    bool FromCache() const;
    int PolygonCount() const;
    // Half size of the box in which points snap to the mesh for paths and agents.
    Vec3 QueryExtents() const;

    // True when a walkable polygon lies within `tolerance` of the point horizontally
    // and within the agent height of it vertically.
    bool IsOnMesh(Vec3 point, float tolerance = 0.25f) const;
    // The nearest point of the mesh within `maxDistance`, if any.
    bool SamplePosition(Vec3 point, float maxDistance, Vec3& out) const;
    // The path from `from` to `to` into `path`; returns its status.
    NavPathStatus CalculatePath(Vec3 from, Vec3 to, NavPath& path) const;

    struct Impl;
    Impl& Internal() const { return *impl_; }

    // A mesh on a baked Detour tile; null with the reason in `error`.
    static std::unique_ptr<NavMesh> FromTile(const NavBakeSettings& settings,
                                             const std::vector<unsigned char>& tile, int polyCount,
                                             bool fromCache, std::string& error);

private:
    NavMesh();
    std::unique_ptr<Impl> impl_;
};

} // namespace sneak
