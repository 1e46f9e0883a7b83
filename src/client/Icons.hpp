#pragma once

#include <string_view>

struct ImDrawList;

namespace sneak::client {

// Sprites are names, not pictures. Those a player must understand (a padlock, a speaker
// on or off, a clock, a stick) are drawn as simple shapes, so what they mean never rests
// on colour alone. The scene data chooses the sprite; this table only draws it.

// Whether `sprite` is drawn as an icon.
bool HasIcon(std::string_view sprite);

// Draws the icon of `sprite` in the box (pixels, ImGui's space: y down) faded by `alpha`;
// false, drawing nothing, when the sprite has no icon.
bool DrawIcon(ImDrawList& list, std::string_view sprite, float minX, float minY, float maxX,
              float maxY, float alpha);

} // namespace sneak::client
