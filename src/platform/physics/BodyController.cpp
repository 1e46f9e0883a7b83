/*
 * Look input adds up between frames and is spent in OnFrame, which turns the object and its
 * camera. Move input and the jump request wait for OnPhysicsStep, which writes velocities to the
 * rigid body. Both read the yaw back from the object before using it, so a turn made elsewhere is
 * kept. CheckGround is asked once in a step for a non-kinematic body, and grounded_ holds its
 * answer until the next such step.
 */
#include "platform/physics/BodyController.hpp"

#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

void BodyController::SetMoveInput(float x, float y) {
    // Only inputs longer than 1 are scaled, so a diagonal is no faster: (1, 1) becomes about
    // (0.71, 0.71), while (0.5, 0) stays at half speed.
    float len = std::sqrt(x * x + y * y);
    if (len > 1) {
        x /= len;
        y /= len;
    }
    moveX_ = x;
    moveY_ = y;
}

void BodyController::SetLookInput(float yawDegrees, float pitchDegrees) {
    // Added, not set, so several calls before one frame all count.
    lookYaw_ += yawDegrees;
    lookPitch_ += pitchDegrees;
}

RigidBody* BodyController::Body() {
    if (!body) body = GetComponent<RigidBody>();
    return body.Get();
}

// The controls find the body they drive through the input's index, not by a search.
void BodyController::OnEnable() {
    if (Input* input = GetServices().Get<Input>()) input->Actions().AddBody(*this);
}

void BodyController::OnDisable() {
    if (Input* input = GetServices().Get<Input>()) input->Actions().RemoveBody(*this);
}

void BodyController::OnFirstFrame() {
    yaw_ = Object().EulerAngles().y;
    if (SceneObject* cam = camera.Get()) {
        float p = cam->LocalEulerAngles().x;
        pitch_ = std::remainder(p, 360.0f);
    }
    // Only the controller turns the body.
    if (RigidBody* rb = Body()) rb->SetFreezeRotation(true);
}

void BodyController::OnFrame() {
    if (lookYaw_ == 0 && lookPitch_ == 0) return;
    // From where the body and camera face now: the game may have turned them.
    yaw_ = std::remainder(Object().EulerAngles().y + lookYaw_ * lookSensitivity, 360.0f);
    // The remainder brings the angle into -180..180 before the clamp: 350 becomes -10, which would
    // otherwise be cut to maxPitch.
    if (SceneObject* cam = camera.Get()) pitch_ = std::remainder(cam->LocalEulerAngles().x, 360.0f);
    pitch_ = std::clamp(pitch_ + lookPitch_ * lookSensitivity, minPitch, maxPitch);
    lookYaw_ = lookPitch_ = 0;
    Object().SetRotation(Quat::Euler({0, yaw_, 0}));
    if (SceneObject* cam = camera.Get()) {
        Vec3 e = cam->LocalEulerAngles();
        cam->SetLocalEulerAngles({pitch_, e.y, e.z});
    }
}

bool BodyController::CheckGround(RigidBody& rb) {
    // From the body's centre down past the bottom of its collider.
    SceneObject& o = rb.Object();
    float halfHeight = 1.0f;
    Vec3 center = o.Position();
    if (const Collider* c = o.GetComponent<Collider>()) {
        Vec3 s = o.LossyScale();
        center = o.TransformPoint(c->center);
        switch (c->shape) {
        case ColliderShape::Box:
            halfHeight = std::fabs(c->size.y * s.y) * 0.5f;
            break;
        case ColliderShape::Sphere:
            halfHeight = c->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            break;
        case ColliderShape::Capsule:
            halfHeight = std::max(c->height * std::fabs(s.y) * 0.5f, c->radius);
            break;
        case ColliderShape::Mesh:
            break;
        }
    }
    PhysicsWorld* physics = Service<PhysicsWorld>();
    RaycastHit hit;
    // A box 2 units high at scale 1 gives a ray of 1 + 0.1 with the default check distance.
    // Without a physics world the body counts as in the air.
    return physics && physics->Raycast(center, {0, -1, 0}, halfHeight + groundCheckDistance,
                                       kAllLayers, hit, QueryTriggers::Ignore, &rb);
}

void BodyController::OnPhysicsStep() {
    RigidBody* rb = Body();
    bool jump = jumpRequested_;
    // Cleared before the early returns, so a jump requested in the air is dropped and not saved
    // for the landing.
    jumpRequested_ = false;
    if (!rb || rb->IsKinematic()) return;
    grounded_ = CheckGround(*rb);
    if (!grounded_ && !airControl) return;

    // With the defaults, moveY_ of 1 gives 8 and -1 gives -4.
    float forward = moveY_ >= 0 ? moveY_ * forwardSpeed : moveY_ * forwardSpeed * backwardScale;
    float right = moveX_ * forwardSpeed * strafeScale;
    yaw_ = Object().EulerAngles().y;
    Quat facing = Quat::Euler({0, yaw_, 0});
    Vec3 wish = facing * Vec3::Forward() * forward + facing * Vec3::Right() * right;
    Vec3 v = rb->Velocity();
    // The vertical speed is kept, so falling goes on undisturbed while the input sets the
    // horizontal part.
    rb->SetVelocity({wish.x, v.y, wish.z});
    if (jump && grounded_ && jumpForce > 0) {
        Vec3 now = rb->Velocity();
        rb->SetVelocity({now.x, 0, now.z}); // a jump starts from rest vertically
        rb->AddForce({0, jumpForce, 0}, ForceMode::Impulse);
    }
}

} // namespace sneak
