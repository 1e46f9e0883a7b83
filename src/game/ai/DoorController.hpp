#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

#include <string>

namespace sneak {
class Animator;
class AudioSource;
class AudioClip;
} // namespace sneak

namespace sneak::game {

// A door or drawer of the prank levels, swung by its animator's "Open" bool.
class DoorController : public Component {
public:
    bool isOpen = false;
    bool isEnemy = false;
    // What the player's prompt calls it: "door" or "drawer".
    std::string noun = "door";
    // Clips for a door's own audio source, when it has one; unset keeps the source's.
    const AudioClip* openClip = nullptr;
    const AudioClip* closeClip = nullptr;

    void DoorOpen();
    void DoorClose();
    // The words for what the player's door key would do to it now ("open drawer").
    std::string PromptText() const;

    static void Reflect(TypeBuilder<DoorController>& t);

private:
    Routine CloseDoorAfterSomeSeconds();
    bool HasAnimator();
    void Sound(bool opening);
    Ref<Animator> animator;
    Ref<AudioSource> ownSound_;
    bool ownSoundLooked_ = false;
};

} // namespace sneak::game
