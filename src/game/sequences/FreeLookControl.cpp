#include "game/sequences/FreeLookControl.hpp"

#include "game/sequences/TouchHandler.hpp"
#include "platform/input/Input.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>

namespace sneak::game {

void FreeLookControl::OnLateFrame() {
    FreeLookCamera* camera = freeLook.Get();
    Input* input = Service<Input>();
    if (!camera || !input) return;

    if (input->TouchCount() == 2) {
        TouchHandler::Calculate(input->Touches());
        // Spreading the fingers brings the camera closer; a sweep up raises it.
        Apply(*camera, TouchHandler::turnAngleDelta, -TouchHandler::pinchDistanceDelta * pinchZoom,
              TouchHandler::sweepDistanceDelta * sweepTilt);
    } else {
        float turn = 0, zoom = 0, tilt = 0;
        if (input->MouseHeld(MouseButton::Right)) {
            const Vec2 d = input->MouseDelta();
            turn += d.x * mouseTurn;
            tilt += d.y * mouseTilt;
        }
        zoom -= input->Scroll() * wheelZoom;
        const float dt = Time::UnscaledDeltaTime();
        turn += input->Axis(StickAxis::LookX) * stickTurnSpeed * dt;
        tilt += input->Axis(StickAxis::LookY) * stickTiltSpeed * dt;
        if (turn != 0 || zoom != 0 || tilt != 0) Apply(*camera, turn, zoom, tilt);
    }
    KeepBehind(*camera);
}

// The camera and the player face one way, so forward is away from the camera: a turn
// of the camera (by hand or by the game) turns him with it; when only he turned, it
// comes round behind him.
void FreeLookControl::KeepBehind(FreeLookCamera& camera) {
    SceneObject* target = camera.follow.Get();
    if (!target) return;
    if (turnedTo_ && camera.horizontalAxis != *turnedTo_)
        target->SetRotation(Quat::Euler({0, camera.horizontalAxis, 0}));
    else
        camera.horizontalAxis = target->EulerAngles().y;
    turnedTo_ = camera.horizontalAxis;
}

void FreeLookControl::Apply(FreeLookCamera& camera, float turn, float zoom, float tilt) const {
    camera.horizontalAxis += turn;
    camera.orbitRadius = std::clamp(camera.orbitRadius + zoom, minRadius, maxRadius);
    camera.orbitHeight = std::clamp(camera.orbitHeight + tilt, minHeight, maxHeight);
}

void FreeLookControl::Reflect(TypeBuilder<FreeLookControl>& t) {
    t.Field("freeLook", &FreeLookControl::freeLook)
        .Field("pinchZoom", &FreeLookControl::pinchZoom)
        .Field("sweepTilt", &FreeLookControl::sweepTilt)
        .Field("mouseTurn", &FreeLookControl::mouseTurn)
        .Field("mouseTilt", &FreeLookControl::mouseTilt)
        .Field("wheelZoom", &FreeLookControl::wheelZoom)
        .Field("stickTurnSpeed", &FreeLookControl::stickTurnSpeed)
        .Field("stickTiltSpeed", &FreeLookControl::stickTiltSpeed)
        .Field("minRadius", &FreeLookControl::minRadius)
        .Field("maxRadius", &FreeLookControl::maxRadius)
        .Field("minHeight", &FreeLookControl::minHeight)
        .Field("maxHeight", &FreeLookControl::maxHeight);
}

} // namespace sneak::game
