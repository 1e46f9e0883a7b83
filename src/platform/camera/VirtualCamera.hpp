#pragma once

#include "platform/math/Quat.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <cstdint>

namespace sneak {

// Where a camera stands and how wide it sees.
struct CameraPose {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 60;
};

// A shot the brain can show. While it is live (active and enabled) the brain shows the
// live camera of the highest priority; among equal priorities the one that went live
// last. With a follow target it stands at the target plus `followOffset`; with a
// look-at target it turns to face it. Otherwise it keeps its own object's pose.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    Vec3 followOffset;
    float fieldOfView = 60;

    bool IsLive() const { return IsActiveAndEnabled(); }
    // Order in which cameras went live; later is higher.
    uint64_t LiveSince() const { return liveSince_; }

    void SetPriority(int value) { priority = value; }
    void SetFollow(SceneObject* target) { follow = target; }
    void SetLookAt(SceneObject* target) { lookAt = target; }

    // This frame's pose; a camera with targets moves its own object there.
    virtual CameraPose UpdatePose();

    void OnEnable() override;

    static void Reflect(TypeBuilder<VirtualCamera>& t) {
        t.Field("priority", &VirtualCamera::priority)
            .Field("follow", &VirtualCamera::follow)
            .Field("lookAt", &VirtualCamera::lookAt)
            .Field("followOffset", &VirtualCamera::followOffset)
            .Field("fieldOfView", &VirtualCamera::fieldOfView);
        t.Op("SetPriority", &VirtualCamera::SetPriority)
            .Op("SetFollow", &VirtualCamera::SetFollow)
            .Op("SetLookAt", &VirtualCamera::SetLookAt);
    }

protected:
    // Turns `pose` toward the look-at target, if any.
    void Aim(CameraPose& pose) const;

private:
    uint64_t liveSince_ = 0;
};

} // namespace sneak
