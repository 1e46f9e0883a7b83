#pragma once

namespace sneak {

// Adds the scenario commands of the sound layer: `listener` sets the global volume and
// pause, `expect listener` reads them, `expect audio` says whether a source plays and
// its clip.
void RegisterAudioCommands();

} // namespace sneak
