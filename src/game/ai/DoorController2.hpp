#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {
class Animator;
class AudioSource;
} // namespace sneak

namespace sneak::game {

// A door with a sound of its own, driven from scene data only. It never closes by itself.
class DoorController2 : public Component {
public:
    bool isOpen = false;
    bool isEnemy = false;
    Ref<AudioSource> doorOpen_AudioSource;

    void DoorOpen();
    void DoorClose();

    static void Reflect(TypeBuilder<DoorController2>& t);

private:
    bool HasAnimator() const;
    void PlaySound();
    Ref<Animator> animator;
};

} // namespace sneak::game
