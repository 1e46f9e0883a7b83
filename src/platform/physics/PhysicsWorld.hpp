#pragma once

#include "platform/math/Quat.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/physics/RigidBody.hpp"

#include <cstdint>
#include <memory>

namespace sneak {

class Clock;
class Collider;
class RigidBody;
class SceneObject;

// Whether a query hits trigger colliders: the world's default (`queriesHitTriggers`,
// true unless changed), or always, or never.
enum class QueryTriggers { UseDefault, Hit, Ignore };

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's object
    RigidBody* rigidBody = nullptr; // the body the collider moves with, if any
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// The physics of the running scenes. Colliders and rigid bodies join it while they are
// enabled; the engine steps it at the fixed physics step, after the per-step callbacks:
// it pushes moved transforms in, simulates, writes dynamic bodies back to their
// objects, then reports triggers and collisions to the components of both objects.
//
// Reports need a rigid body (kinematic counts) on at least one side; collisions need a
// dynamic one. A trigger overlap reports enter on the first step, stay on each later
// step and leave on the step it ends, or at once when either collider is disabled,
// deactivated or destroyed. A collision reports once, on the step the contact begins.
// Reports go to the components that are active and enabled at that moment.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const Clock& clock);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Nearest collider on a layer of `layerMask` along the ray, within `maxDistance`.
    // Colliders on other layers neither block nor count; a ray that starts inside a
    // collider does not hit it. `ignore` skips every collider of that body.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                 RaycastHit& hit, QueryTriggers triggers = QueryTriggers::UseDefault,
                 const RigidBody* ignore = nullptr);

    bool queriesHitTriggers = true;

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 g);

    // One fixed step of `dt` seconds with its reports.
    void Step(float dt);
    // Pushes every moved transform into the simulation now. Queries do this by
    // themselves once a frame; call it after moving colliders mid-frame when a query
    // of the same frame must see the move.
    void SyncTransforms();

    size_t ColliderCount() const;
    size_t BodyCount() const;

    // --- for Collider and RigidBody -------------------------------------------------
    void Add(Collider& c);
    void Remove(Collider& c);
    void Refresh(Collider& c);
    RigidBody* BodyOf(const Collider& c) const;
    void Add(RigidBody& b);
    void Remove(RigidBody& b);
    void Refresh(RigidBody& b);
    void RefreshChanged(RigidBody& b); // only when a setting differs from the built body's
    void AddForce(RigidBody& b, Vec3 force, ForceMode mode);
    Vec3 Velocity(const RigidBody& b) const;
    void SetVelocity(RigidBody& b, Vec3 v);
    Vec3 AngularVelocity(const RigidBody& b) const;
    // A dynamic body at rest for a while sleeps until something moves, pushes or wakes it.
    bool IsSleeping(const RigidBody& b) const;
    void SetAngularVelocity(RigidBody& b, Vec3 w);

    struct Impl;
    Impl& Internal() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
};

} // namespace sneak
