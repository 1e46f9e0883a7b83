#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/nav/NavMesh.hpp"

#include <memory>
#include <vector>

namespace sneak {

class NavAgent;
struct Scene;

// The navigation mesh of the running scene and the agents on it. The engine bakes the
// mesh when a scene is about to go live and moves the agents once a frame, in the late
// phase.
class NavigationSystem {
public:
    NavigationSystem();
    ~NavigationSystem();
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Replaces the mesh by the one `scene` bakes to (none when nothing is marked).
    // Faults go to the log; the scene then has no mesh.
    void Bake(const Scene& scene);
    void SetMesh(std::unique_ptr<NavMesh> mesh);
    const NavMesh* Mesh() const { return mesh_.get(); }

    bool IsOnMesh(Vec3 point, float tolerance = 0.25f) const;
    NavPathStatus CalculatePath(Vec3 from, Vec3 to, NavPath& path) const;

    // Computes pending paths, then moves every agent for `dt` seconds.
    void MoveAgents(float dt);
    size_t AgentCount() const { return agents_.size(); }

    // --- for NavAgent ---------------------------------------------------------------
    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);

private:
    std::unique_ptr<NavMesh> mesh_;
    std::vector<NavAgent*> agents_;
};

} // namespace sneak
