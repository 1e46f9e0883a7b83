/*
 * Drives a door through two opposite animator bools: OpenDoor leaves "Door" true and "DoorClose"
 * false, CloseDoor the reverse. Without an animator a call logs the door's path and changes
 * nothing.
 */
#include "game/ai/DoorRotate.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

namespace {
bool HasAnim(const DoorRotate& door) {
    if (door.anim) return true;
    Log::Error("DoorRotate \"" + door.Object().Path() + "\": no anim");
    return false;
}
} // namespace

void DoorRotate::OpenDoor() {
    if (!HasAnim(*this)) return;
    anim->SetBool("Door", true);
    anim->SetBool("DoorClose", false);
}

void DoorRotate::CloseDoor() {
    if (!HasAnim(*this)) return;
    // Raised before the other is cleared, so the two are not both false between these calls.
    anim->SetBool("DoorClose", true);
    anim->SetBool("Door", false);
}

void DoorRotate::Reflect(TypeBuilder<DoorRotate>& t) {
    t.Field("anim", &DoorRotate::anim)
        .Op("OpenDoor", &DoorRotate::OpenDoor)
        .Op("CloseDoor", &DoorRotate::CloseDoor);
}

} // namespace sneak::game
