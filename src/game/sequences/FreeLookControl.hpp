#pragma once

#include "platform/camera/FreeLookCamera.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <optional>

namespace sneak::game {

// Turns, zooms and tilts the missions' free-look camera: two fingers on a touch
// screen (turn, pinch, sweep, measured by TouchHandler late in the frame), the right
// mouse button held with the mouse moved (wheel zooms), or the right stick. The
// camera stays behind the player: turning it turns him.
class FreeLookControl : public Component {
public:
    Ref<FreeLookCamera> freeLook;
    float pinchZoom = 0.02f;    // radius units per pixel of pinch
    float sweepTilt = 0.01f;    // height units per pixel of sweep
    float mouseTurn = 0.25f;    // degrees per pixel
    float mouseTilt = 0.01f;    // height units per pixel
    float wheelZoom = 0.5f;     // radius units per wheel step
    float stickTurnSpeed = 120; // degrees per second at full tilt
    float stickTiltSpeed = 3;   // height units per second at full tilt
    float minRadius = 2;
    float maxRadius = 10;
    float minHeight = 0.5f;
    float maxHeight = 6;

    void OnLateFrame() override;

    static void Reflect(TypeBuilder<FreeLookControl>& t);

private:
    void Apply(FreeLookCamera& camera, float turn, float zoom, float tilt) const;
    void KeepBehind(FreeLookCamera& camera);

    std::optional<float> turnedTo_; // the camera's turn as last matched to the player
};

} // namespace sneak::game
