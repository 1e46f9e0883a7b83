#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A callback list fired on request; trigger volumes and buttons hand it around.
class ConditionalTriggerEvents : public Component {
public:
    CallbackList OnTriggerEvent;

    void OnEvent() { OnTriggerEvent.Invoke(); }

    static void Reflect(TypeBuilder<ConditionalTriggerEvents>& t) {
        t.Field("OnTriggerEvent", &ConditionalTriggerEvents::OnTriggerEvent)
            .Op("OnEvent", &ConditionalTriggerEvents::OnEvent);
    }
};

} // namespace sneak::game
