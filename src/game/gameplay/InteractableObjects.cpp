/*
 * Registers the component's single field with reflection, under its own name.
 */
#include "game/gameplay/InteractableObjects.hpp"

namespace sneak::game {

void InteractableObjects::Reflect(TypeBuilder<InteractableObjects>& t) {
    t.Field("objectType", &InteractableObjects::objectType);
}

} // namespace sneak::game
