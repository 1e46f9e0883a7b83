/*
 * Forwards four lifecycle callbacks straight to callback lists that are exposed through
 * reflection. It keeps no state besides the lists, so nothing here stops a list from firing again
 * when its callback comes again.
 */
#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// Fires a callback list at each lifecycle point: creation, enabling, first frame and
// disabling.
class EventTriggers : public Component {
public:
    CallbackList OnAwakeEvent;
    CallbackList OnEnableEvent;
    CallbackList OnStartEvent;
    CallbackList OnDisableEvents;

    void OnCreate() override { OnAwakeEvent.Invoke(); }
    // Belongs to enabling, not creation, so an object switched off and on again can run this list
    // more than once.
    void OnEnable() override { OnEnableEvent.Invoke(); }
    void OnFirstFrame() override { OnStartEvent.Invoke(); }
    void OnDisable() override { OnDisableEvents.Invoke(); }

    static void Reflect(TypeBuilder<EventTriggers>& t) {
        t.Field("OnAwakeEvent", &EventTriggers::OnAwakeEvent)
            .Field("OnEnableEvent", &EventTriggers::OnEnableEvent)
            .Field("OnStartEvent", &EventTriggers::OnStartEvent)
            .Field("OnDisableEvents", &EventTriggers::OnDisableEvents);
    }
};

} // namespace sneak::game
