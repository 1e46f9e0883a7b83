/*
 * Opens and closes a door through SwingDoor, which sets the animator's "Open" bool and mirrors it
 * in isOpen. Both operations need an animator and stop with a logged error without one. With
 * isEnemy set, opening is silent and closing is refused.
 */
#include "game/ai/DoorController2.hpp"

#include "game/ai/DoorSwing.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

bool DoorController2::HasAnimator() const {
    return DoorHasAnimator(animator, Object(), "DoorController2");
}

void DoorController2::PlaySound() {
    if (Object().tag != "Door") return;
    PlayDoorSource(doorOpen_AudioSource.Get(), Object(), "DoorController2", "doorOpen_AudioSource");
}

void DoorController2::DoorOpen() {
    if (!HasAnimator()) return;
    SwingDoor(*animator, isOpen, true, [this] {
        if (!isEnemy) PlaySound();
    });
}

// Unlike DoorController, a door the owner opened stays open here.
void DoorController2::DoorClose() {
    if (!HasAnimator()) return;
    // The animator's bool, not isOpen, decides whether there is anything to close; if it is
    // already false, isOpen is left as it stands.
    if (isEnemy || !animator->GetBool("Open")) return;
    SwingDoor(*animator, isOpen, false, [this] { PlaySound(); });
}

void DoorController2::Reflect(TypeBuilder<DoorController2>& t) {
    t.Field("animator", &DoorController2::animator)
        .Field("isOpen", &DoorController2::isOpen)
        .Field("isEnemy", &DoorController2::isEnemy)
        .Field("doorOpen_AudioSource", &DoorController2::doorOpen_AudioSource)
        .Op("DoorOpen", &DoorController2::DoorOpen)
        .Op("DoorClose", &DoorController2::DoorClose);
}

} // namespace sneak::game
