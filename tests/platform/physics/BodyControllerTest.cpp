#include "platform/physics/BodyController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

class BodyControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("phys_body");
        player = engine.Find("Player");
        controller = player->GetComponent<BodyController>();
        body = player->GetComponent<RigidBody>();
        engine.Advance(0.5); // settle on the floor
    }
    TestEngine engine;
    SceneObject* player = nullptr;
    BodyController* controller = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(BodyControllerTest, WalksAtForwardSpeedTheWayItFaces) {
    EXPECT_TRUE(controller->IsGrounded());
    controller->SetMoveInput(0, 1);
    engine.Advance(1.0);
    EXPECT_NEAR(player->Position().z, 5.0f, 0.15f);
    EXPECT_NEAR(player->Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(player->Position().y, 1.0f, 0.03f);

    // Turn right by 90 degrees: forward is now +X. Backward input goes at a share.
    controller->SetLookInput(90, 0);
    controller->SetMoveInput(0, -1);
    engine.Advance(1.0);
    EXPECT_NEAR(controller->Yaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(player->Position().x, -5.0f * controller->backwardScale, 0.15f);

    // Speed follows the field (the stance sets it); no input stands still.
    controller->forwardSpeed = 2;
    controller->SetMoveInput(0, 1);
    float x0 = player->Position().x;
    engine.Advance(1.0);
    EXPECT_NEAR(player->Position().x - x0, 2.0f, 0.1f);
    controller->SetMoveInput(0, 0);
    engine.Advance(0.1);
    x0 = player->Position().x;
    engine.Advance(0.5);
    EXPECT_NEAR(player->Position().x, x0, 1e-3f);
}

TEST_F(BodyControllerTest, PitchTurnsTheCameraWithinItsLimits) {
    SceneObject* camera = engine.Find("Player/Camera");
    controller->SetLookInput(0, 30);
    engine.Frames(1);
    EXPECT_NEAR(controller->Pitch(), 30.0f, 1e-3f);
    EXPECT_NEAR(camera->LocalEulerAngles().x, 30.0f, 0.01f);
    EXPECT_NEAR(player->EulerAngles().x, 0.0f, 0.01f); // the body stays upright
    controller->SetLookInput(0, 500);
    engine.Frames(1);
    EXPECT_NEAR(controller->Pitch(), controller->maxPitch, 1e-3f);
}

TEST_F(BodyControllerTest, JumpIsAnImpulseAndOnlyFromTheGround) {
    controller->RequestJump();
    engine.Frames(2);
    // jumpForce 10 on mass 2: 5 m/s up, less what gravity took since.
    EXPECT_NEAR(body->Velocity().y, 5.0f, 0.5f);
    float peakSpeed = body->Velocity().y;
    engine.Advance(0.2);
    controller->RequestJump(); // in the air: ignored
    engine.Frames(2);
    EXPECT_LT(body->Velocity().y, peakSpeed - 1.5f);
    engine.Advance(0.2);
    EXPECT_GT(player->Position().y, 1.8f); // about 1 + v^2 / 2g = 2.27 at the top
    engine.Advance(1.5);
    EXPECT_NEAR(player->Position().y, 1.0f, 0.03f);

    // A crouch stance has no jump force.
    controller->jumpForce = 0;
    controller->RequestJump();
    engine.Advance(0.3);
    EXPECT_NEAR(player->Position().y, 1.0f, 0.03f);
}

TEST_F(BodyControllerTest, KinematicBodyIsNotMoved) {
    body->SetKinematic(true);
    controller->SetMoveInput(1, 1);
    controller->RequestJump();
    engine.Advance(0.5);
    EXPECT_NEAR(player->Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(player->Position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(player->Position().y, 1.0f, 0.03f);
}

} // namespace
} // namespace sneak::test
