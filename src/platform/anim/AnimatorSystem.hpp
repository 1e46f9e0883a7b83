#pragma once

#include "platform/time/Handle.hpp"

#include <cstddef>

#include <vector>

namespace sneak {

class Animator;
class Clock;

// The engine's animators, advanced once a frame in frame phase 6. Entries are
// generation-checked, so an animator destroyed in any way simply drops out.
class AnimatorSystem {
public:
    void Add(Animator* animator);
    // Advances every live (active and enabled) animator in creation order.
    void Advance(const Clock& clock);
    size_t Count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
};

} // namespace sneak
