/*
 * Counts game time on the shared tick chain until the trigger has settled, then marks PositionSet
 * and takes itself off the chain. AddUpdate has to be called for the count to start.
 */
#include "game/sequences/ActionTrigger.hpp"

#include "game/sequences/GameManager1.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

void ActionTrigger::AddUpdate() {
    AddToTickChain(this);
}

void ActionTrigger::RemoveUpdate() {
    RemoveFromTickChain(this);
}

void ActionTrigger::TickUpdate() {
    if (PositionSet) return;
    // Frames of 0.2 s settle on the third tick, at 0.6. The timer is not reset, so this happens
    // once.
    timer += Time::DeltaTime();
    if (timer >= positionSetTimer) {
        PositionSet = true;
        RemoveUpdate();
    }
}

void ActionTrigger::Reflect(TypeBuilder<ActionTrigger>& t) {
    t.Field("ActionToPerform", &ActionTrigger::ActionToPerform)
        .Field("TeleportPosition", &ActionTrigger::TeleportPosition)
        .Field("PositionSet", &ActionTrigger::PositionSet)
        .Field("OnActionStart", &ActionTrigger::OnActionStart)
        .Field("OnActionEnd", &ActionTrigger::OnActionEnd)
        .Op("AddUpdate", &ActionTrigger::AddUpdate)
        .Op("RemoveUpdate", &ActionTrigger::RemoveUpdate)
        .Op("SetDefaultState", &ActionTrigger::SetDefaultState);
}

} // namespace sneak::game
