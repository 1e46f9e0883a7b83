#include "game/ai/DoorController2.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

bool DoorController2::HasAnimator() const {
    if (animator) return true;
    Log::Error("DoorController2 \"" + Object().Path() + "\": no animator");
    return false;
}

void DoorController2::PlaySound() {
    if (Object().tag != "Door") return;
    if (!doorOpen_AudioSource) {
        Log::Error("DoorController2 \"" + Object().Path() + "\": no doorOpen_AudioSource");
        return;
    }
    doorOpen_AudioSource->Play();
}

void DoorController2::DoorOpen() {
    if (!HasAnimator()) return;
    if (!isEnemy && !animator->GetBool("Open")) PlaySound();
    isOpen = true;
    animator->SetBool("Open", true);
}

// Unlike DoorController, a door the owner opened stays open here.
void DoorController2::DoorClose() {
    if (!HasAnimator()) return;
    if (isEnemy || !animator->GetBool("Open")) return;
    PlaySound();
    isOpen = false;
    animator->SetBool("Open", false);
}

Routine DoorController2::CloseDoorAfterSomeSeconds() {
    co_await Seconds(3);
    DoorClose();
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
