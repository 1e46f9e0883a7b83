#include "client/SdlInput.hpp"

#include <SDL.h>

#include <cmath>
#include <utility>

namespace sneak::client {

namespace {
constexpr float kStickDeadZone = 0.15f;
}

std::optional<sneak::Key> MapKey(int sc) {
    using sneak::Key;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Key(int(Key::A) + sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return Key(int(Key::Num1) + sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return Key(int(Key::F1) + sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_0:
        return Key::Num0;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
        return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
        return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
        return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
        return Key::RightAlt;
    default:
        return std::nullopt;
    }
}

std::optional<StickAxis> MapAxis(int axis, int raw, float& v) {
    v = float(raw) / 32767.0f;
    if (std::fabs(v) < kStickDeadZone) v = 0;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return StickAxis::MoveX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        v = -v;
        return StickAxis::MoveY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return StickAxis::LookX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        v = -v;
        return StickAxis::LookY;
    default:
        return std::nullopt;
    }
}

std::optional<PadButton> MapPad(int button) {
    static const std::pair<int, PadButton> kPad[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    };
    for (auto [sdl, pad] : kPad)
        if (button == sdl) return pad;
    return std::nullopt;
}

std::optional<MouseButton> MapMouseButton(int button) {
    switch (button) {
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

} // namespace sneak::client
