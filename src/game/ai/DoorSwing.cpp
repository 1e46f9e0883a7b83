/*
 * Gives the door kinds common checks, so a missing animator or sound source ends in a logged error
 * and not a null dereference.
 */
#include "game/ai/DoorSwing.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

namespace {
// Kind "DoorController2" and path "House/Door" give the prefix DoorController2 "House/Door": with
// a trailing space.
std::string Named(const char* kind, const SceneObject& door) {
    return std::string(kind) + " \"" + door.Path() + "\": ";
}
} // namespace

bool DoorHasAnimator(const Ref<Animator>& animator, const SceneObject& door, const char* kind) {
    if (animator) return true;
    Log::Error(Named(kind, door) + "no animator");
    return false;
}

void PlayDoorSource(AudioSource* source, const SceneObject& door, const char* kind,
                    const std::string& missing) {
    if (!source) {
        Log::Error(Named(kind, door) + "no " + missing);
        return;
    }
    source->Play();
}

} // namespace sneak::game
