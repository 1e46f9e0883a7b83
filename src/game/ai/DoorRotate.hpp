#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {
class Animator;
}

namespace sneak::game {

// A bare open/close switch of the animator bools "Door" and "DoorClose".
class DoorRotate : public Component {
public:
    Ref<Animator> anim;

    void OpenDoor();
    void CloseDoor();

    static void Reflect(TypeBuilder<DoorRotate>& t);
};

} // namespace sneak::game
