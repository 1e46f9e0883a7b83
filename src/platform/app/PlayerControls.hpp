#pragma once

#include "platform/input/Actions.hpp"
#include "platform/input/Input.hpp"

#include <array>
#include <string>
#include <string_view>

namespace sneak {

class Button;
class World;

struct ControlSettings {
    float mouseSensitivity = 0.15f; // degrees per mouse count, whatever the frame rate
    float stickSensitivity = 120;   // degrees per second at full deflection
    bool invertY = false;
    std::array<Key, kControlActionCount> bindings{Key::E,      Key::F,     Key::Q,      Key::R,
                                                  Key::Escape, Key::Space, Key::Escape, Key::W,
                                                  Key::S,      Key::A,     Key::D};
};

// Turns the frame's keys, mouse and sticks into the player's body input and presses the
// buttons that answer the bound actions. It runs in the input phase of every frame once
// switched on, on the desktop and in scripts alike, so a recorded session replays the
// same way headless. While a dialog is up (DialogUp) the mouse, sticks and movement
// keys move nobody; the action keys still press their buttons.
class PlayerControls {
public:
    ControlSettings settings;

    void Apply(World& world, const Input& input, float unscaledDt);

    // The live button that answers the action, or null.
    static Button* FindButton(const World& world, ControlAction action);
    // The words a prompt shows for the action ("pick up", "open door").
    static std::string_view Describe(ControlAction action);
};

} // namespace sneak
