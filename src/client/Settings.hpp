#pragma once

#include "platform/app/PlayerControls.hpp"

#include <filesystem>
#include <string>

namespace sneak::client {

// The player's desktop settings. They live in their own file, apart from the game's
// store, so erasing the game's progress leaves them alone.
struct Settings {
    ControlSettings controls;
    float fieldOfView = 60; // degrees, vertical
    float masterVolume = 1, musicVolume = 0.8f, effectsVolume = 1;
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 0; // frames per second; 0: none beyond vsync
    bool captions = true;
    float uiScale = 1;
    // Simulated ad networks on the desktop, for testing; players see no ads.
    bool simulatedAds = false;
};

// $XDG_CONFIG_HOME/sneakhouse/settings.json, else ~/.config/sneakhouse/settings.json.
std::filesystem::path DefaultSettingsPath();

struct SettingsLoad {
    Settings settings;
    // Empty when the file read cleanly or was not there; else one short, escaped line
    // naming the file, each bad field and why, and what was done about it.
    std::string problem;
    std::filesystem::path keptAside; // where a malformed file was moved
    // Something other than a file is at the path: it is left alone and never written.
    bool unusable = false;
};

// Reads the file (through a symbolic link to its target). A missing file gives the
// defaults. A file that is not JSON is moved aside and the defaults used; a field of the
// wrong kind or out of range is named and the file moved aside, and every other valid
// field is kept. A directory or other non-file at the path is reported and left alone.
// Values missing from a good file keep their defaults.
SettingsLoad LoadSettings(const std::filesystem::path& file);
// Writes the file (and its folder) whole, through a symbolic link to its target, via a
// temporary file renamed over it; false with a reason.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error);

} // namespace sneak::client
