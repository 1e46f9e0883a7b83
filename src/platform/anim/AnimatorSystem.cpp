#include "platform/anim/AnimatorSystem.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>

namespace sneak {

void AnimatorSystem::Add(Animator* animator) {
    for (const Ref<Animator>& a : animators_)
        if (a == animator) return;
    animators_.emplace_back(animator);
}

void AnimatorSystem::Advance(const Clock& clock) {
    bool dead = false;
    // Indexed walk over the animators there were at the start: events and hooks may
    // create more, which start next frame.
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            dead = true;
            continue;
        }
        if (!a->IsActiveAndEnabled()) continue;
        a->Advance(a->unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime());
    }
    if (dead) std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

} // namespace sneak
