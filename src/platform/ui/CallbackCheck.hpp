#pragma once

#include "platform/object/World.hpp"
#include "platform/reflect/DataError.hpp"

namespace sneak {

// Scene check: every button has something to do (a click list, or a component that
// holds it and wires it from code), and every entry of every callback list (click
// lists included) reaches a live target with an operation it has.
void CheckCallbacks(const Scene& scene, DataErrors& errors);
// Each button's action is a known one, and no two buttons active at load answer the same.
void CheckButtonActions(const Scene& scene, DataErrors& errors);

} // namespace sneak
