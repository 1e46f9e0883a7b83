#include "platform/camera/FreeLookCamera.hpp"

#include "platform/object/SceneObject.hpp"

namespace sneak {

CameraPose FreeLookCamera::UpdatePose() {
    SceneObject* target = follow.Get();
    if (!target) return VirtualCamera::UpdatePose();
    SceneObject& self = Object();
    CameraPose pose{self.Position(), self.Rotation(), fieldOfView};
    Vec3 around = Quat::AngleAxis(horizontalAxis, Vec3::Up()) * Vec3{0, 0, -orbitRadius};
    pose.position = target->Position() + around + Vec3{0, orbitHeight, 0};
    if (lookAt) {
        Aim(pose);
    } else {
        Vec3 d = target->Position() - pose.position;
        if (d.LengthSquared() > 1e-10f) pose.rotation = Quat::LookRotation(d);
    }
    self.SetPosition(pose.position);
    self.SetRotation(pose.rotation);
    return pose;
}

} // namespace sneak
