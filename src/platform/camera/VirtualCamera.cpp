/*
 * Registers a camera each time it is enabled and works out its pose. UpdatePose places the camera
 * first and aims second, because the direction depends on where it ends up.
 */
#include "platform/camera/VirtualCamera.hpp"

#include "platform/camera/CameraSystem.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak {

void VirtualCamera::OnEnable() {
    if (CameraSystem* cameras = Service<CameraSystem>()) liveSince_ = cameras->Add(this);
}

void VirtualCamera::Aim(CameraPose& pose) const {
    if (SceneObject* target = lookAt.Get()) {
        Vec3 d = target->Position() - pose.position;
        // Standing on the target leaves no direction to face, so the rotation is kept.
        if (d.LengthSquared() > 1e-10f) pose.rotation = Quat::LookRotation(d);
    }
}

CameraPose VirtualCamera::UpdatePose() {
    SceneObject& self = Object();
    CameraPose pose{self.Position(), self.Rotation(), fieldOfView};
    if (SceneObject* target = follow.Get()) pose.position = target->Position() + followOffset;
    Aim(pose);
    if (follow || lookAt) {
        self.SetPosition(pose.position);
        self.SetRotation(pose.rotation);
    }
    return pose;
}

} // namespace sneak
