#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// The first-person body: moves the player's rigid body from a move input and a jump
// request, and turns it from look input — yaw turns the body, pitch the camera.
// Input comes through the setters (from the desktop client, touch controls or
// scripts); it holds until it is set again, except look input, which is used once.
//
// On the ground the body takes the input's velocity at once (forward at
// `forwardSpeed`, back and sideways at a share of it) and a jump is an upward impulse
// of `jumpForce`; in the air the input does nothing unless `airControl` is set. A
// kinematic body is left alone.
class BodyController : public Component {
public:
    float forwardSpeed = 8.0f; // world units per second
    float backwardScale = 0.5f;
    float strafeScale = 0.5f;
    float jumpForce = 30.0f; // an impulse: the jump speed is jumpForce / mass
    float lookSensitivity = 1.0f;
    float minPitch = -80, maxPitch = 80; // degrees, up is negative
    float groundCheckDistance = 0.1f;    // below the collider's bottom
    bool airControl = false;
    Ref<SceneObject> camera; // pitched by look input; optional
    Ref<RigidBody> body;     // the body moved; its object's own when unset

    // x to the right, y forward, each -1..1 (longer inputs are shortened to 1).
    void SetMoveInput(float x, float y);
    // Degrees to turn by at the next frame: yaw to the right, pitch downward.
    void SetLookInput(float yawDegrees, float pitchDegrees);
    // Jumps at the next physics step if the body is on the ground then.
    void RequestJump() { jumpRequested_ = true; }

    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }
    bool IsGrounded() const { return grounded_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    static void Reflect(TypeBuilder<BodyController>& t) {
        t.Field("forwardSpeed", &BodyController::forwardSpeed)
            .Field("backwardScale", &BodyController::backwardScale)
            .Field("strafeScale", &BodyController::strafeScale)
            .Field("jumpForce", &BodyController::jumpForce)
            .Field("lookSensitivity", &BodyController::lookSensitivity)
            .Field("minPitch", &BodyController::minPitch)
            .Field("maxPitch", &BodyController::maxPitch)
            .Field("groundCheckDistance", &BodyController::groundCheckDistance)
            .Field("airControl", &BodyController::airControl)
            .Field("camera", &BodyController::camera)
            .Field("body", &BodyController::body)
            .Op("RequestJump", &BodyController::RequestJump);
    }

private:
    RigidBody* Body();
    bool CheckGround(RigidBody& rb);

    float moveX_ = 0, moveY_ = 0;
    float lookYaw_ = 0, lookPitch_ = 0;
    float yaw_ = 0, pitch_ = 0;
    bool jumpRequested_ = false;
    bool grounded_ = false;
};

} // namespace sneak
