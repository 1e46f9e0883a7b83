#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Button.hpp"

namespace sneak::game {

class ConditionalTriggerEvents;

// Shows a button that fires its callbacks once and then hides itself.
class ButtonEventsAssign : public Component {
public:
    Ref<sneak::Button> Button;
    CallbackList OnButtonClick;
    Ref<ConditionalTriggerEvents> ConditionalEvents;

    void AssignEvents();
    void AddConditionalEvent(ConditionalTriggerEvents* events) { ConditionalEvents = events; }
    void RemoveConditionalEvent() { ConditionalEvents = nullptr; }

    static void Reflect(TypeBuilder<ButtonEventsAssign>& t);

private:
    void Events();
};

} // namespace sneak::game
