#include "game/ai/DoorController.hpp"

#include "game/ai/DoorSwing.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

namespace {

// Doors and drawers share the level controller's sources; any other tag is silent.
void PlayDoorSound(const SceneObject& door) {
    const bool isDoor = door.tag == "Door";
    if (!isDoor && door.tag != "Drawer") return;
    const char* field = isDoor ? "doorOpen_AudioSource" : "drawer_AudioSource";
    GameManager* gm = GameManager::instance.Get();
    AudioSource* source = !gm      ? nullptr
                          : isDoor ? gm->doorOpen_AudioSource.Get()
                                   : gm->drawer_AudioSource.Get();
    PlayDoorSource(source, door, "DoorController", std::string("GameManager ") + field);
}

} // namespace

bool DoorController::HasAnimator() {
    // A door made from a prefab cannot name its own animator by path: it uses the one
    // on its object.
    if (!animator) animator = GetComponent<Animator>();
    return DoorHasAnimator(animator, Object(), "DoorController");
}

// A door with a source of its own sounds where it stands, whoever moves it, so the
// player hears the owner coming through; others use the level's shared sources.
void DoorController::Sound(bool opening) {
    if (!ownSoundLooked_) {
        ownSound_ = GetComponent<AudioSource>();
        ownSoundLooked_ = true;
    }
    if (AudioSource* own = ownSound_.Get()) {
        if (opening ? openClip : closeClip) own->clip = opening ? openClip : closeClip;
        own->Play();
    } else if (!isEnemy) {
        PlayDoorSound(Object());
    }
}

void DoorController::DoorOpen() {
    if (!HasAnimator()) return;
    SwingDoor(*animator, isOpen, true, [this] { Sound(true); });
    if (isEnemy) StartRoutine(CloseDoorAfterSomeSeconds());
}

void DoorController::DoorClose() {
    if (!HasAnimator()) return;
    // Closes whoever opened it; only the sound depends on that.
    SwingDoor(*animator, isOpen, false, [this] { Sound(false); });
}

std::string DoorController::PromptText() const {
    return (isOpen ? "close " : "open ") + noun;
}

// Never cancelled: every opening by the owner closes the door three seconds later,
// whatever happened to it meanwhile.
Routine DoorController::CloseDoorAfterSomeSeconds() {
    co_await Seconds(3);
    DoorClose();
}

void DoorController::Reflect(TypeBuilder<DoorController>& t) {
    t.Field("animator", &DoorController::animator)
        .Field("isOpen", &DoorController::isOpen)
        .Field("isEnemy", &DoorController::isEnemy)
        .Field("noun", &DoorController::noun)
        .Field("openClip", &DoorController::openClip)
        .Field("closeClip", &DoorController::closeClip)
        .Op("DoorOpen", &DoorController::DoorOpen)
        .Op("DoorClose", &DoorController::DoorClose);
}

} // namespace sneak::game
