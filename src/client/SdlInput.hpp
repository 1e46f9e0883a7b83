#pragma once

#include "platform/app/FrontEnd.hpp"
#include "platform/input/Input.hpp"

#include <optional>

namespace sneak::client {

// SDL's device codes as the game's keys, sticks and controller buttons.
std::optional<Key> MapKey(int scancode);
// A controller axis as a stick axis of -1..1, y up, with a dead zone around the centre.
std::optional<StickAxis> MapAxis(int axis, int raw, float& value);
std::optional<PadButton> MapPad(int button);
// The mouse buttons the game reads itself (the right one turns the missions' camera); the
// left one stays a click on the widgets.
std::optional<MouseButton> MapMouseButton(int button);

} // namespace sneak::client
