#pragma once

#include "platform/audio/AudioSource.hpp"
#include "platform/object/SceneObject.hpp"

namespace sneak::game {

// Wired references may be left empty in a scene; these do nothing then.
inline void SetActiveIfSet(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

inline void PlayIfSet(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.Get()) s->Play();
}

} // namespace sneak::game
