#pragma once

namespace sneak {

// Adds the scenario commands of the application services:
//   expect-opened "URL"         the link was asked to open
//   expect-quit true|false      quitting was asked for
//   platform NAME               runs as on that platform from here on
void RegisterApplicationCommands();

} // namespace sneak
