/*
 * Answers a collider as many times as MatchingTags counts for its tag, and not at all at zero.
 * Entering turns the lookers before the callbacks fire; leaving only fires callbacks.
 */
#include "game/sequences/LookAtTrigger.hpp"

#include "game/sequences/TriggerEvents.hpp"
#include "platform/math/Quat.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {
constexpr float kTurnRate = 100; // times the frame time: at 0.01 s or more, at once
}

void LookAtTrigger::OnTriggerEnter(Collider& other) {
    for (int n = MatchingTags(TriggerTags, other.Tag()); n > 0; --n) {
        // With no enter callbacks wired, the lookers are not turned either.
        if (OnTriggerEnterEvent.Empty()) continue;
        for (const auto& looker : Looker)
            LookAt(&other.Object(), looker.Get());
        OnTriggerEnterEvent.Invoke();
    }
}

void LookAtTrigger::OnTriggerLeave(Collider& other) {
    for (int n = MatchingTags(TriggerTags, other.Tag()); n > 0; --n)
        OnTriggerExitEvent.Invoke();
}

void LookAtTrigger::LookAt(SceneObject* t, SceneObject* looker) {
    if (!t || !looker) return;
    const Vec3 d = t->Position() - Object().Position();
    const Quat r = Quat::LookRotation(d, Vec3::Up());
    // The blend starts from the trigger's own rotation, not the looker's. A 0.004 s frame gives a
    // factor of 0.4, so the looker lands 40% of the way to the target direction.
    looker->SetRotation(Slerp(Object().Rotation(), r, kTurnRate * Time::DeltaTime()));
}

void LookAtTrigger::Reflect(TypeBuilder<LookAtTrigger>& t) {
    t.Field("TriggerTags", &LookAtTrigger::TriggerTags)
        .Field("Looker", &LookAtTrigger::Looker)
        .Field("OnTriggerEnterEvent", &LookAtTrigger::OnTriggerEnterEvent)
        .Field("OnTriggerExitEvent", &LookAtTrigger::OnTriggerExitEvent);
}

} // namespace sneak::game
