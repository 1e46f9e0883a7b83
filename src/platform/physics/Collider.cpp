/*
 * Keeps the physics world in step with a collider's fields. Enabling adds the collider to the
 * world, which sets world_; from then on each setter stores its value and has the world refresh it
 * through Changed. Disabling removes it.
 */
#include "platform/physics/Collider.hpp"

#include "platform/object/SceneObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace sneak {

const std::string& Collider::Tag() const {
    return Object().tag;
}

int Collider::Layer() const {
    return Object().layer;
}

RigidBody* Collider::AttachedRigidBody() const {
    return world_ ? world_->BodyOf(*this) : nullptr;
}

void Collider::Changed() {
    // With no world yet, the new value simply waits in its field until the collider is added.
    if (world_) world_->Refresh(*this);
}

void Collider::SetHeight(float h) {
    height = h;
    Changed();
}

void Collider::SetRadius(float r) {
    radius = r;
    Changed();
}

void Collider::SetSize(Vec3 s) {
    size = s;
    Changed();
}

void Collider::SetCenter(Vec3 c) {
    center = c;
    Changed();
}

void Collider::SetShape(ColliderShape s) {
    shape = s;
    Changed();
}

void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    Changed();
}

void Collider::OnEnable() {
    if (PhysicsWorld* physics = Service<PhysicsWorld>()) physics->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

} // namespace sneak
