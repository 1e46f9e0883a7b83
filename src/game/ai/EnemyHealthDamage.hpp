#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <vector>

namespace sneak::game {

// Retires a character once its third damage flag is set.
class EnemyHealthDamage : public Component {
public:
    std::vector<bool> Damage;
    bool isDead = false;

    void OnFirstFrame() override;
    void OnFrame() override;
    // Sets one damage flag; for the scene's wiring (nothing in the game deals damage).
    void SetDamage(int index);

    static void Reflect(TypeBuilder<EnemyHealthDamage>& t);
};

} // namespace sneak::game
