#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// The goal of a zombie level: the player entering it wins the level (once).
class ZombieGoal : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<ZombieGoal>&) {}

private:
    bool reached_ = false;
};

} // namespace sneak::game
