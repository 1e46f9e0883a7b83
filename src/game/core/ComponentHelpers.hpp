#pragma once

#include "platform/audio/AudioSource.hpp"
#include "platform/object/World.hpp"

namespace sneak::game {

// The one-per-game claim: `self` takes `slot` unless another live instance holds it,
// in which case self's whole object goes. True when self holds the slot.
template <class T>
bool ClaimSingleton(Ref<T>& slot, T* self) {
    T* live = slot.Get();
    if (live && live != self) {
        self->GetWorld().Destroy(&self->Object());
        return false;
    }
    slot = self;
    return true;
}

// Wired references may be left empty in a scene; these do nothing then.
inline void SetActiveIfSet(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

inline void PlayIfSet(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.Get()) s->Play();
}

} // namespace sneak::game
