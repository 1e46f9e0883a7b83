#pragma once

#include "platform/app/FrontEnd.hpp"
#include "platform/input/Input.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace sneak::client {

// SDL's device codes as the game's keys, sticks and controller buttons.
std::optional<Key> MapKey(int scancode);
// A controller axis as a stick axis of -1..1, y up, with a dead zone around the centre.
std::optional<StickAxis> MapAxis(int axis, int raw, float& value);
std::optional<PadButton> MapPad(int button);
// The mouse buttons the game reads itself (the right one turns the missions' camera); the
// left one stays a click on the widgets.
std::optional<MouseButton> MapMouseButton(int button);

// One line of a virtual controller's input: "a down", "dpdown up", "leftx -1".
// Button and axis names are SDL's game controller names.
struct PadLine {
    bool isAxis = false;
    int index = -1; // an SDL_GameControllerButton or SDL_GameControllerAxis
    bool down = false;
    int value = 0; // raw axis value, -32768..32767
};
// Empty lines and # comments give nullopt with no error.
std::optional<PadLine> ParsePadLine(std::string_view line, std::string& error);

// A game controller that exists only in SDL (its virtual joystick), driven by lines
// read from a file or a fifo as they arrive, so the game sees a real controller's
// events without any device. Needs SDL's joystick system up (the window opened).
class VirtualPad {
public:
    static std::unique_ptr<VirtualPad> Open(const std::filesystem::path& input, std::string& error);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

private:
    VirtualPad() = default;
    void Feed(std::string path);
    void Apply(const PadLine& line);

    int deviceIndex_ = -1;
    void* joystick_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace sneak::client
