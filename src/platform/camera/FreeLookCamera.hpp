#pragma once

#include "platform/camera/VirtualCamera.hpp"

namespace sneak {

// A camera orbiting its follow target: `horizontalAxis` degrees around it, `orbitRadius`
// away and `orbitHeight` above, looking at the look-at target (else the follow target).
// Without a follow target it keeps its own pose.
class FreeLookCamera : public VirtualCamera {
public:
    float horizontalAxis = 0; // degrees
    float orbitRadius = 4;
    float orbitHeight = 1.5f;

    void SetHorizontalAxis(float degrees) { horizontalAxis = degrees; }

    CameraPose UpdatePose() override;

    static void Reflect(TypeBuilder<FreeLookCamera>& t) {
        t.Field("horizontalAxis", &FreeLookCamera::horizontalAxis)
            .Field("orbitRadius", &FreeLookCamera::orbitRadius)
            .Field("orbitHeight", &FreeLookCamera::orbitHeight);
        t.Op("SetHorizontalAxis", &FreeLookCamera::SetHorizontalAxis);
    }
};

} // namespace sneak
