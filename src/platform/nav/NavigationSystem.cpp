#include "platform/nav/NavigationSystem.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/NavInternal.hpp"

#include <algorithm>

namespace sneak {

NavigationSystem::NavigationSystem() = default;

NavigationSystem::~NavigationSystem() {
    // The agents outlive us at engine shutdown; cut them loose.
    for (NavAgent* a : agents_)
        a->system_ = nullptr;
}

void NavigationSystem::Bake(const Scene& scene) {
    DataErrors errors;
    std::unique_ptr<NavMesh> mesh = NavMesh::Bake(scene, errors);
    for (const DataError& e : errors)
        Log::Error(e.Message());
    SetMesh(std::move(mesh));
}

void NavigationSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    // Agents that live on are placed again on the new mesh at their next move.
    for (NavAgent* a : agents_) {
        NavAgentState& st = *a->state_;
        st.placed = false;
        st.mesh = nullptr;
        st.hasPath = false;
        st.pending = false;
        st.status = NavPathStatus::Invalid;
        st.remaining = std::numeric_limits<float>::infinity();
        st.velocity = {};
    }
}

bool NavigationSystem::IsOnMesh(Vec3 point, float tolerance) const {
    return mesh_ && mesh_->IsOnMesh(point, tolerance);
}

NavPathStatus NavigationSystem::CalculatePath(Vec3 from, Vec3 to, NavPath& path) const {
    if (!mesh_) {
        path.Clear();
        return NavPathStatus::Invalid;
    }
    return mesh_->CalculatePath(from, to, path);
}

void NavigationSystem::MoveAgents(float dt) {
    // Moving writes transforms only; no game code runs, so the list stays put.
    for (NavAgent* a : agents_)
        a->Move(dt);
}

void NavigationSystem::Add(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end())
        agents_.push_back(&agent);
}

void NavigationSystem::Remove(NavAgent& agent) {
    std::erase(agents_, &agent);
}

} // namespace sneak
