#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

namespace sneak {
class Animator;
}

namespace sneak::game {

// A door or drawer of the prank levels, swung by its animator's "Open" bool.
class DoorController : public Component {
public:
    bool isOpen = false;
    bool isEnemy = false;

    void DoorOpen();
    void DoorClose();

    static void Reflect(TypeBuilder<DoorController>& t);

private:
    Routine CloseDoorAfterSomeSeconds();
    bool HasAnimator();
    Ref<Animator> animator;
};

} // namespace sneak::game
