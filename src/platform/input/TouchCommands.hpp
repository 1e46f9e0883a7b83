#pragma once

namespace sneak {

// Adds the scenario commands of the input layer:
//   touch begin ID X Y | touch move ID X Y | touch end ID | touch cancel ID
//   expect-touch ID began|moved|stationary|ended|canceled|none [X Y]
//   expect-cursor none|locked|confined
// Touches fed by a script show up at the next frame, as a device's would.
void RegisterTouchCommands();

} // namespace sneak
