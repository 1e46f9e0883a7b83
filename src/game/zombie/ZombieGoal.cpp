/*
 * Turns the player's first contact with the goal's trigger into a win, calling levelcomplete on
 * the registered ZombieManager.
 */
#include "game/zombie/ZombieGoal.hpp"

#include "game/zombie/ZombieManager.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/Collider.hpp"

namespace sneak::game {

void ZombieGoal::OnTriggerEnter(Collider& other) {
    if (reached_ || other.Object().tag != "Player") return;
    // Set before the lookup, so a missing manager is logged once and not on each later entry.
    reached_ = true;
    if (ZombieManager* zm = ZombieManager::instance.Get())
        zm->levelcomplete();
    else
        Log::Error("ZombieGoal: no live ZombieManager");
}

} // namespace sneak::game
