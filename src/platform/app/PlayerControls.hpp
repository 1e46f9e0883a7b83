#pragma once

#include "platform/input/Input.hpp"

#include <array>
#include <string>
#include <string_view>

namespace sneak {

class Button;
class World;

// What a bound key does: press one of the on-screen buttons.
enum class ControlAction { PickUp, Drop, Perform, Door, Pause };

template <>
struct EnumNames<ControlAction> {
    static constexpr std::array names = {"pick-up", "drop", "perform", "door", "pause"};
};

inline constexpr size_t kControlActionCount = EnumNames<ControlAction>::names.size();

struct ControlSettings {
    float mouseSensitivity = 0.15f; // degrees per mouse count, whatever the frame rate
    float stickSensitivity = 120;   // degrees per second at full deflection
    bool invertY = false;
    std::array<Key, kControlActionCount> bindings{Key::E, Key::F, Key::Q, Key::R, Key::Escape};
};

// Turns the frame's keys, mouse and sticks into the player's body input and presses the
// on-screen buttons the action keys stand for. It runs in the input phase of every
// frame once switched on, on the desktop and in scripts alike, so a recorded session
// replays the same way headless.
class PlayerControls {
public:
    ControlSettings settings;

    void Apply(World& world, const Input& input, float unscaledDt);

    // The on-screen button an action presses: an active button whose object name or
    // label is one of the action's names. Null when the scene has none.
    static Button* FindButton(const World& world, ControlAction action);
    // The words a prompt shows for the action ("pick up", "open door").
    static std::string_view Describe(ControlAction action);
};

} // namespace sneak
