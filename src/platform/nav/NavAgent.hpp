#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/nav/NavPath.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <memory>

namespace sneak {

class NavMesh;
class NavigationSystem;
struct NavAgentState;

// Walks its object over the scene's navigation mesh. A destination asks for a path,
// which the engine computes in the navigation phase of the frame (until then the path
// is pending); then, every frame, the agent moves along it at `speed` world units per
// second of scaled time, turning to face where it goes.
//
// Remaining distance is measured along the path. It reads infinity while no path is
// known: before any destination is set, while a path is pending, and after one failed.
// With `autoBraking` the agent slows down before the end of its path; without it, it
// keeps full speed up to the end. `isStopped` holds it in place and keeps its path and
// destination.
class NavAgent : public Component {
public:
    NavAgent();
    ~NavAgent() override;

    float speed = 3.5f;
    float acceleration = 8.0f; // how hard it brakes, world units per second squared
    float angularSpeed = 360;  // degrees per second
    float stoppingDistance = 0;
    float baseOffset = 0; // height of the object's origin above the mesh
    bool autoBraking = true;
    bool isStopped = false;
    bool updateRotation = true;

    // False when the agent is not on the mesh or the point lies off it; the agent then
    // keeps what it was doing.
    bool SetDestination(Vec3 target);
    Vec3 Destination() const;
    bool PathPending() const;
    bool HasPath() const;
    float RemainingDistance() const;
    NavPathStatus PathStatus() const;
    // Computes, now, the path from where the agent stands to `target` into `path`;
    // true unless it is invalid. The agent's own path does not change.
    bool CalculatePath(Vec3 target, NavPath& path) const;
    void ResetPath();
    // Puts the agent at the mesh point nearest to `position`; false when there is none.
    bool Warp(Vec3 position);
    bool IsOnNavMesh() const;
    Vec3 Velocity() const;
    void SetStopped(bool stopped) { isStopped = stopped; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<NavAgent>& t) {
        t.Field("speed", &NavAgent::speed)
            .Field("acceleration", &NavAgent::acceleration)
            .Field("angularSpeed", &NavAgent::angularSpeed)
            .Field("stoppingDistance", &NavAgent::stoppingDistance)
            .Field("baseOffset", &NavAgent::baseOffset)
            .Field("autoBraking", &NavAgent::autoBraking)
            .Field("isStopped", &NavAgent::isStopped)
            .Field("updateRotation", &NavAgent::updateRotation)
            .Op("SetStopped", &NavAgent::SetStopped);
    }

private:
    friend class NavigationSystem;
    const NavMesh* LiveMesh() const;
    bool Place(Vec3 position); // onto the live mesh
    void ComputePath();
    void Move(float dt);
    void Turn(Vec3 direction, float dt);
    Vec3 MeshPosition() const; // object position minus the base offset

    NavigationSystem* system_ = nullptr;
    std::unique_ptr<NavAgentState> state_;
};

} // namespace sneak
