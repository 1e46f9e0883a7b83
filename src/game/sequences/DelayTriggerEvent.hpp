#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/RichText.hpp"

#include <string>

namespace sneak::game {

// The countdown label's text: whole seconds, rounded half away from zero.
std::string CountdownText(float seconds);

// Fires its callbacks a number of seconds after each request, optionally counting the
// seconds down on a label.
class DelayTriggerEvent : public Component {
public:
    CallbackList Events;
    Ref<SceneObject> FocusPoint;
    bool foucsAuto = false;
    Ref<RichText> TimerText;

    void TriggerEvent(float time);

    static void Reflect(TypeBuilder<DelayTriggerEvent>& t);

private:
    Routine TriggerEventIEnumerator(float time);
};

} // namespace sneak::game
