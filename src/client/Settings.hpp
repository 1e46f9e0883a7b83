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
};

// $XDG_CONFIG_HOME/sneakhouse/settings.json, else ~/.config/sneakhouse/settings.json.
std::filesystem::path DefaultSettingsPath();

struct SettingsLoad {
    Settings settings;
    // Empty when the file read cleanly or was not there; else what was wrong with it.
    std::string problem;
    std::filesystem::path keptAside; // where a malformed file was moved
};

// Reads the file. A missing file gives the defaults; a malformed one (not JSON, a value
// of the wrong kind or out of range) is reported, moved aside next to itself, and the
// defaults are used. Values missing from a good file keep their defaults.
SettingsLoad LoadSettings(const std::filesystem::path& file);
// Writes the file (and its folder) whole; false with a reason.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error);

} // namespace sneak::client
