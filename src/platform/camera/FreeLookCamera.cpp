#include "platform/camera/FreeLookCamera.hpp"

#include "platform/object/SceneObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace sneak {

namespace {

// Whether `a` is `b` or one of its ancestors or descendants: what carries the target or
// rides on it never blocks the view of it.
bool SameFamily(const SceneObject* a, const SceneObject* b) {
    for (const SceneObject* p = a; p; p = p->Parent())
        if (p == b) return true;
    for (const SceneObject* p = b; p; p = p->Parent())
        if (p == a) return true;
    return false;
}

} // namespace

Vec3 FreeLookCamera::KeepClear(Vec3 pivot, Vec3 wanted, const SceneObject& target) const {
    PhysicsWorld* physics = Service<PhysicsWorld>();
    if (!physics) return wanted;
    Vec3 toCamera = wanted - pivot;
    float length = toCamera.Length();
    if (length < 1e-4f) return wanted;
    Vec3 dir = toCamera / length;
    float from = 0;
    // What has a body of its own (people, items, a thrown cake) is looked through, so
    // the camera does not jump as it passes; walls, doors and furniture stop it short.
    for (int tries = 0; tries < 8 && from < length; ++tries) {
        RaycastHit hit;
        if (!physics->Raycast(pivot + dir * from, dir, length - from, ~0u, hit,
                              QueryTriggers::Ignore))
            return wanted;
        float at = from + hit.distance;
        bool seeThrough =
            (hit.object && SameFamily(hit.object, &target)) || hit.rigidBody != nullptr;
        if (!seeThrough) {
            float keep = at - wallMargin;
            return pivot + dir * (keep > 0 ? keep : 0);
        }
        from = at + 0.01f;
    }
    return wanted;
}

CameraPose FreeLookCamera::UpdatePose() {
    SceneObject* target = follow.Get();
    if (!target) return VirtualCamera::UpdatePose();
    SceneObject& self = Object();
    CameraPose pose{self.Position(), self.Rotation(), fieldOfView};
    Vec3 around = Quat::AngleAxis(horizontalAxis, Vec3::Up()) * Vec3{0, 0, -orbitRadius};
    pose.position = target->Position() + around + Vec3{0, orbitHeight, 0};
    SceneObject* aimAt = lookAt.Get();
    pose.position =
        KeepClear(aimAt ? aimAt->Position() : target->Position(), pose.position, *target);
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
