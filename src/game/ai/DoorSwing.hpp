#pragma once

#include "platform/anim/Animator.hpp"
#include "platform/object/Component.hpp"

#include <string>

namespace sneak {
class AudioSource;
class SceneObject;
} // namespace sneak

namespace sneak::game {

// What the door kinds share: one "Open" bool on the animator, mirrored by `isOpen`.

// Whether the door has its animator; if not, an error names the door.
bool DoorHasAnimator(const Ref<Animator>& animator, const SceneObject& door, const char* kind);

// Plays a door's sound, or says which source the door lacks.
void PlayDoorSource(AudioSource* source, const SceneObject& door, const char* kind,
                    const std::string& missing);

// Swings the door to `open`; `sound` plays first, and only when the animation state
// changes, so a door already where it is sent stays silent.
template <class Sound>
void SwingDoor(Animator& animator, bool& isOpen, bool open, Sound&& sound) {
    if (animator.GetBool("Open") != open) sound();
    isOpen = open;
    animator.SetBool("Open", open);
}

} // namespace sneak::game
