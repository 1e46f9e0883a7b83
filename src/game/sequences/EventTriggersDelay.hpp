/*
 * Declares a component whose enable callback starts a coroutine that holds one callback list back.
 */
#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

namespace sneak::game {

// Fires its callbacks a while after each enabling.
class EventTriggersDelay : public Component {
public:
    // Seconds; even at the default 0 the callbacks are reached through the routine's co_await, not
    // directly from OnEnable.
    float EnableDelay = 0;
    CallbackList OnEnableEvent;

    void OnEnable() override;

    static void Reflect(TypeBuilder<EventTriggersDelay>& t) {
        t.Field("EnableDelay", &EventTriggersDelay::EnableDelay)
            .Field("OnEnableEvent", &EventTriggersDelay::OnEnableEvent);
    }

private:
    Routine OnEnableDelayNumerator();
};

} // namespace sneak::game
