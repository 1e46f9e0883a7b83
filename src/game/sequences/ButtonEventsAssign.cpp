/*
 * Arms a button for a single use: AssignEvents shows it and installs one click listener, and the
 * click runs the callbacks, then the optional conditional events, then clears and hides the
 * button. AssignEvents has to be called again for another use.
 */
#include "game/sequences/ButtonEventsAssign.hpp"

#include "game/sequences/ConditionalTriggerEvents.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

void ButtonEventsAssign::AssignEvents() {
    sneak::Button* b = Button.Get();
    if (!b) {
        Log::Error("ButtonEventsAssign \"" + Object().Path() + "\": Button is not set");
        return;
    }
    b->Object().SetActive(true);
    // Drops whatever listeners the button had, so calling this twice does not make one click fire
    // the events twice.
    b->onClick.Clear();
    // The listener keeps a Ref instead of this and tests it on the click, since the button can
    // outlive the component.
    Ref<ButtonEventsAssign> self(this);
    b->onClick.AddListener([self] {
        if (ButtonEventsAssign* me = self.Get()) me->Events();
    });
}

void ButtonEventsAssign::Events() {
    OnButtonClick.Invoke();
    if (ConditionalTriggerEvents* c = ConditionalEvents.Get()) c->OnEvent();
    if (sneak::Button* b = Button.Get()) {
        b->onClick.Clear();
        b->Object().SetActive(false);
    }
}

void ButtonEventsAssign::Reflect(TypeBuilder<ButtonEventsAssign>& t) {
    t.Field("Button", &ButtonEventsAssign::Button)
        .Field("OnButtonClick", &ButtonEventsAssign::OnButtonClick)
        .Field("ConditionalEvents", &ButtonEventsAssign::ConditionalEvents)
        .Op("AssignEvents", &ButtonEventsAssign::AssignEvents)
        .Op("AddConditionalEvent", &ButtonEventsAssign::AddConditionalEvent)
        .Op("RemoveConditionalEvent", &ButtonEventsAssign::RemoveConditionalEvent);
}

} // namespace sneak::game
