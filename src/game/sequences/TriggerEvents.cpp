/*
 * Runs a callback list and an optional conditional component when a collider enters or leaves,
 * once for each entry of TriggerTags that equals the collider's tag. Entering and leaving have
 * separate lists and components, and the components can be swapped while the game runs. Leaving
 * also hides the button offered by a ButtonEventsAssign on the same object.
 */
#include "game/sequences/TriggerEvents.hpp"

#include "game/sequences/ButtonEventsAssign.hpp"
#include "game/sequences/ConditionalTriggerEvents.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/Collider.hpp"

#include <algorithm>

namespace sneak::game {

int MatchingTags(const std::vector<std::string>& tags, const std::string& tag) {
    return int(std::count(tags.begin(), tags.end(), tag));
}

void TriggerEvents::OnTriggerEnter(Collider& other) {
    // The count is taken before the first callback, so a callback that edits TriggerTags does not
    // change the number of passes. A list holding Player twice fires twice for one player; an
    // unlisted tag gives 0 and fires nothing.
    for (int n = MatchingTags(TriggerTags, other.Tag()); n > 0; --n) {
        OnTriggerEnterEvent.Invoke();
        // Looked up on each pass, after the event, because a callback may just have replaced or
        // cleared it.
        if (ConditionalTriggerEvents* c = OnEnterConditionalEvents.Get()) c->OnEvent();
    }
}

void TriggerEvents::OnTriggerLeave(Collider& other) {
    for (int n = MatchingTags(TriggerTags, other.Tag()); n > 0; --n) {
        OnTriggerExitEvent.Invoke();
        if (ConditionalTriggerEvents* c = OnExitConditionalEvents.Get()) c->OnEvent();
        // A button offered while the player stood here goes when he walks out.
        if (ButtonEventsAssign* offer = GetComponent<ButtonEventsAssign>())
            if (Button* b = offer->Button.Get()) b->Object().SetActive(false);
    }
}

// There is a single slot: adding replaces the earlier component rather than chaining to it, and
// passing null has the same effect as the matching remove.
void TriggerEvents::AddOnEnterConditionalEvent(ConditionalTriggerEvents* events) {
    OnEnterConditionalEvents = events;
}
void TriggerEvents::AddOnExitConditionalEvent(ConditionalTriggerEvents* events) {
    OnExitConditionalEvents = events;
}
void TriggerEvents::RemoveOnEnterConditionalEvent() {
    OnEnterConditionalEvents = nullptr;
}
void TriggerEvents::RemoveOnExitConditionalEvent() {
    OnExitConditionalEvents = nullptr;
}

void TriggerEvents::Reflect(TypeBuilder<TriggerEvents>& t) {
    t.Field("TriggerTags", &TriggerEvents::TriggerTags)
        .Field("OnTriggerEnterEvent", &TriggerEvents::OnTriggerEnterEvent)
        .Field("OnTriggerExitEvent", &TriggerEvents::OnTriggerExitEvent)
        .Field("OnEnterConditionalEvents", &TriggerEvents::OnEnterConditionalEvents)
        .Field("OnExitConditionalEvents", &TriggerEvents::OnExitConditionalEvents)
        .Op("AddOnEnterConditionalEvent", &TriggerEvents::AddOnEnterConditionalEvent)
        .Op("AddOnExitConditionalEvent", &TriggerEvents::AddOnExitConditionalEvent)
        .Op("RemoveOnEnterConditionalEvent", &TriggerEvents::RemoveOnEnterConditionalEvent)
        .Op("RemoveOnExitConditionalEvent", &TriggerEvents::RemoveOnExitConditionalEvent);
}

} // namespace sneak::game
