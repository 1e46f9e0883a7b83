/*
 * Schedules the owning object's delayed removal with the world, once, on the component's first
 * frame.
 */
#include "game/gameplay/AutoDestroy.hpp"

#include "platform/object/SceneObject.hpp"
#include "platform/object/World.hpp"

namespace sneak::game {

void AutoDestroy::OnFirstFrame() {
    GetWorld().Destroy(&Object(), kLifetime);
}

void AutoDestroy::Reflect(TypeBuilder<AutoDestroy>&) {}

} // namespace sneak::game
