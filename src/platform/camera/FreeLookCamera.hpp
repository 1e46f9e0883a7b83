#pragma once

#include "platform/camera/VirtualCamera.hpp"

namespace sneak {

// A camera orbiting its follow target: `horizontalAxis` degrees around it, `orbitRadius`
// away and `orbitHeight` above, looking at the look-at target (else the follow target).
// Without a follow target it keeps its own pose. A wall, door or piece of furniture
// (a collider without a rigid body) between the look-at point and that spot brings the
// camera in, `wallMargin` short of it, so the target stays in view indoors.
class FreeLookCamera : public VirtualCamera {
public:
    float horizontalAxis = 0; // degrees
    float orbitRadius = 4;
    float orbitHeight = 1.5f;
    float wallMargin = 0.3f;

    void SetHorizontalAxis(float degrees) { horizontalAxis = degrees; }

    CameraPose UpdatePose() override;

    static void Reflect(TypeBuilder<FreeLookCamera>& t) {
        t.Field("horizontalAxis", &FreeLookCamera::horizontalAxis)
            .Field("orbitRadius", &FreeLookCamera::orbitRadius)
            .Field("orbitHeight", &FreeLookCamera::orbitHeight)
            .Field("wallMargin", &FreeLookCamera::wallMargin);
        t.Op("SetHorizontalAxis", &FreeLookCamera::SetHorizontalAxis);
    }

private:
    Vec3 KeepClear(Vec3 pivot, Vec3 wanted, const SceneObject& target) const;
};

} // namespace sneak
