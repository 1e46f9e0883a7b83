#pragma once

#include "platform/object/World.hpp"
#include "platform/reflect/DataError.hpp"

namespace sneak::game {

// Scene check: the hub must be created before the rewarded-video prompts. The running
// activity reads "pos" from the hub's first frame and the prompts clear it on theirs;
// first frames follow creation order, so this order is what lets a rewarded retry
// start at the reward position.
void CheckHubFirst(const Scene& scene, DataErrors& errors);

// Adds the check to `sneakhouse check` (once).
void AddSequenceChecks();

} // namespace sneak::game
