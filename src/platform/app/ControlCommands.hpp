#pragma once

namespace sneak {

// Adds the scenario commands a recorded desktop session is written in:
//   controls on|off [SENSITIVITY [invert]]   the frame's keys drive the player
//   key NAME down|up                         a key goes down or up before the next frame
//   mouse-move DX DY                         mouse counts (y up) for the next frame
//   stick AXIS VALUE                         move-x|move-y|look-x|look-y, -1..1, held
//   pointer-click X Y                        a click at that screen point (y up)
//   screen WIDTH HEIGHT                      the window's size in pixels
//   step SECONDS                             one frame of that unscaled length
void RegisterControlCommands();

} // namespace sneak
