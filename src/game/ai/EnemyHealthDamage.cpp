/*
 * Switches off a character's navigation and schedules its destruction once the flag at index 2 is
 * set. SetDamage only records a flag, and OnFrame acts on it when it next runs. isDead keeps the
 * retirement to a single time.
 */
#include "game/ai/EnemyHealthDamage.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/object/World.hpp"

#include <string>

namespace sneak::game {

namespace {
constexpr size_t kRetiringFlag = 2;
constexpr float kRetiredLifetime = 6.0f;
} // namespace

void EnemyHealthDamage::OnFirstFrame() {
    // Makes exactly three clear flags, so SetDamage takes 0 to 2 and logs anything else.
    Damage.assign(3, false);
}

void EnemyHealthDamage::OnFrame() {
    // The size is tested before the index because Damage is a public, registered field.
    if (Damage.size() <= kRetiringFlag || !Damage[kRetiringFlag] || isDead) return;
    isDead = true;
    if (NavAgent* agent = GetComponent<NavAgent>()) agent->SetEnabled(false);
    GetWorld().Destroy(&Object(), kRetiredLifetime);
}

void EnemyHealthDamage::SetDamage(int index) {
    if (index >= 0 && size_t(index) < Damage.size())
        Damage[size_t(index)] = true;
    else
        Log::Error("EnemyHealthDamage.SetDamage: no damage flag " + std::to_string(index));
}

void EnemyHealthDamage::Reflect(TypeBuilder<EnemyHealthDamage>& t) {
    t.Field("Damage", &EnemyHealthDamage::Damage)
        .Field("isDead", &EnemyHealthDamage::isDead)
        .Op("SetDamage", &EnemyHealthDamage::SetDamage);
}

} // namespace sneak::game
