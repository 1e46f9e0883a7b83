#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// An object made of loose parts (its direct children): once thrown, its first contact
// with the ground gives every part a rigid body of its own, so the object falls apart.
// It sits switched off until the throw switches it on.
class AddComponents : public Component {
public:
    void OnFirstFrame() override;
    void OnCollision(const Collision& collision) override;

    // Switches the breaking on. A thrown object is often activated by the throw itself,
    // so its first frame comes after this and must not switch it off again.
    void Arm();

    static void Reflect(TypeBuilder<AddComponents>& t);

private:
    void AddRigidbody();

    bool armed_ = false;
};

} // namespace sneak::game
