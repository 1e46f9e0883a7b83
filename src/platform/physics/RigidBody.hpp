#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>

namespace sneak {

class PhysicsWorld;
struct BodyEntry;

// How AddForce changes a body: a force (mass × acceleration) or an acceleration,
// both applied over the next step; an impulse (a change of momentum) or a change of
// velocity, both at once.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

template <>
struct EnumNames<ForceMode> {
    static constexpr std::array names = {"force", "impulse", "velocityChange", "acceleration"};
};

// Puts its object under physics (the `rigidbody` key of scene data). A dynamic body
// drives its object's transform; a kinematic one follows it and pushes dynamic ones.
// Its shape is the first non-trigger collider of its object (the first trigger when
// there is none); other colliders of the object and its children move with it. A body
// without a collider still falls, and touches nothing.
//
// Setters apply at once, and so does a field written by name (a script's `set`, scene
// data). Code writes through the setters: physics reads a body's settings only when it is
// told or its object moved, so a field written directly waits for that.
class RigidBody : public Component {
public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false; // physics never turns the body
    float drag = 0.0f;           // linear damping, 0..1 per second
    float angularDrag = 0.05f;

    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool on);
    void SetMass(float m);
    void SetFreezeRotation(bool on);
    void SetDrag(float d);
    void SetAngularDrag(float d);

    // Ignored by a kinematic body or one that is not in the world.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const; // radians per second
    void SetAngularVelocity(Vec3 w);

    void OnEnable() override;
    void OnDisable() override;
    void OnFieldWritten() override;

    static void Reflect(TypeBuilder<RigidBody>& t) {
        t.Field("mass", &RigidBody::mass)
            .Field("isKinematic", &RigidBody::isKinematic)
            .Field("useGravity", &RigidBody::useGravity)
            .Field("freezeRotation", &RigidBody::freezeRotation)
            .Field("drag", &RigidBody::drag)
            .Field("angularDrag", &RigidBody::angularDrag)
            .Op("SetKinematic", &RigidBody::SetKinematic)
            .Op("SetUseGravity", &RigidBody::SetUseGravity);
    }

private:
    friend class PhysicsWorld;
    void Changed();

    PhysicsWorld* world_ = nullptr;
    BodyEntry* entry_ = nullptr;
};

} // namespace sneak
