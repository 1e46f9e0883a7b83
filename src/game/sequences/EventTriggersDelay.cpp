/*
 * Each enabling starts a routine that waits first and invokes the callback list afterwards.
 */
#include "game/sequences/EventTriggersDelay.hpp"

namespace sneak::game {

void EventTriggersDelay::OnEnable() {
    StartRoutine(OnEnableDelayNumerator());
}

Routine EventTriggersDelay::OnEnableDelayNumerator() {
    co_await Seconds(EnableDelay);
    OnEnableEvent.Invoke();
}

} // namespace sneak::game
