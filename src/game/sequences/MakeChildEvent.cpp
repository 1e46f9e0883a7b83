/*
 * Reparents a matching collider's object on entering and leaving, and fires the corresponding
 * callbacks after each change, so they already see the new parent. A tag with no match leaves the
 * object untouched.
 */
#include "game/sequences/MakeChildEvent.hpp"

#include "game/sequences/TriggerEvents.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/Collider.hpp"

namespace sneak::game {

void MakeChildEvent::OnTriggerEnter(Collider& other) {
    for (int n = MatchingTags(TriggerTags, other.Tag()); n > 0; --n) {
        other.Object().SetParent(&Object(), true);
        OnTriggerEnterEvent.Invoke();
    }
}

void MakeChildEvent::OnTriggerLeave(Collider& other) {
    for (int n = MatchingTags(TriggerTags, other.Tag()); n > 0; --n) {
        // A null parent puts the object at the top level, whatever parent it had before entering.
        other.Object().SetParent(nullptr, true);
        OnTriggerExitEvent.Invoke();
    }
}

void MakeChildEvent::Reflect(TypeBuilder<MakeChildEvent>& t) {
    t.Field("TriggerTags", &MakeChildEvent::TriggerTags)
        .Field("OnTriggerEnterEvent", &MakeChildEvent::OnTriggerEnterEvent)
        .Field("OnTriggerExitEvent", &MakeChildEvent::OnTriggerExitEvent);
}

} // namespace sneak::game
