#pragma once

#include "platform/input/Keys.hpp"
#include "platform/time/Handle.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace sneak {

class Button;
class Component;

// What a key, a controller button or an on-screen control does. A button says in the
// scene data which one it answers ("action": "door").
// `Back` is a dialog's back or cancel; it shares the pause key and wins while it is up.
// The four moves drive the body (the arrow keys move it too), and no button answers them.
enum class ControlAction {
    PickUp,
    Drop,
    Perform,
    Door,
    Pause,
    Jump,
    Back,
    MoveForward,
    MoveBack,
    MoveLeft,
    MoveRight
};

template <>
struct EnumNames<ControlAction> {
    static constexpr std::array names = {"pick-up",   "drop",      "perform",   "door",
                                         "pause",     "jump",      "back",      "move-forward",
                                         "move-back", "move-left", "move-right"};
};

inline constexpr size_t kControlActionCount = EnumNames<ControlAction>::names.size();

std::optional<ControlAction> ActionNamed(std::string_view name);

// The buttons that answer each action right now, and the player's body. Buttons enter
// when they become active-and-enabled and leave when they stop being so, so a key press
// asks the index and never searches the world. One live button per action is the rule;
// a second one is logged and the newer takes the presses until it goes.
class ActionIndex {
public:
    void Add(ControlAction action, Button& button);
    void Remove(ControlAction action, Button& button);
    // The live button of the action, or null.
    Button* Live(ControlAction action) const;

    // Buttons that answer no action: those of dialogs, panels and menus.
    void AddPlain(Button& button);
    void RemovePlain(Button& button);
    const std::vector<Ref<Button>>& Plain() const { return plain_; }

    // The body the movement keys and sticks drive: the first enabled one still live.
    void AddBody(Component& body);
    void RemoveBody(Component& body);
    Component* Body() const;

private:
    std::array<std::vector<Ref<Button>>, kControlActionCount> buttons_;
    std::vector<Ref<Button>> plain_;
    std::vector<Ref<Component>> bodies_;
};

} // namespace sneak
