#include "platform/physics/RigidBody.hpp"

#include "platform/physics/PhysicsWorld.hpp"

namespace sneak {

void RigidBody::Changed() {
    if (world_) world_->Refresh(*this);
}

// A field written by name (an animated one every frame, perhaps) rebuilds the body only
// when a setting changed, so rewriting a value does not wake a sleeping body.
void RigidBody::OnFieldWritten() {
    if (world_) world_->RefreshChanged(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    Changed();
}

void RigidBody::SetUseGravity(bool on) {
    useGravity = on;
    Changed();
}

void RigidBody::SetMass(float m) {
    mass = m;
    Changed();
}

void RigidBody::SetFreezeRotation(bool on) {
    freezeRotation = on;
    Changed();
}

void RigidBody::SetDrag(float d) {
    drag = d;
    Changed();
}

void RigidBody::SetAngularDrag(float d) {
    angularDrag = d;
    Changed();
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (world_) world_->AddForce(*this, force, mode);
}

Vec3 RigidBody::Velocity() const {
    return world_ ? world_->Velocity(*this) : Vec3{};
}

void RigidBody::SetVelocity(Vec3 v) {
    if (world_) world_->SetVelocity(*this, v);
}

Vec3 RigidBody::AngularVelocity() const {
    return world_ ? world_->AngularVelocity(*this) : Vec3{};
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (world_) world_->SetAngularVelocity(*this, w);
}

void RigidBody::OnEnable() {
    if (PhysicsWorld* physics = Service<PhysicsWorld>()) physics->Add(*this);
}

void RigidBody::OnDisable() {
    if (world_) world_->Remove(*this);
}

} // namespace sneak
