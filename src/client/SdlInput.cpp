/*
 * Translates SDL's device codes into the game's own and runs a scripted controller. The Map
 * functions are plain lookups that give nullopt for a code the game has no use for. VirtualPad
 * attaches a virtual joystick to SDL and starts a thread that reads text, cuts it into lines, has
 * ParsePadLine turn each into a PadLine and sets the joystick from it. Those changes come back as
 * ordinary SDL events, so they pass through MapAxis and MapPad like those of a real controller.
 */
#include "client/SdlInput.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sneak::client {

namespace {
constexpr float kStickDeadZone = 0.15f;
}

std::optional<sneak::Key> MapKey(int sc) {
    using sneak::Key;
    // The ranges are mapped by offset, so Key must list A to Z, Num1 to Num9 and F1 to F12 without
    // gaps and in SDL's order.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Key(int(Key::A) + sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return Key(int(Key::Num1) + sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return Key(int(Key::F1) + sc - SDL_SCANCODE_F1);
    // SDL numbers the digit 0 after 9, so it cannot join the range that starts at 1.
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
    // The axis reaches -32768 one way and 32767 the other: both ends are a full push.
    v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    // Values past the dead zone are not stretched: a raw 4915 gives 0, while 4916 gives about 0.15
    // at once.
    if (std::fabs(v) < kStickDeadZone) v = 0;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return StickAxis::MoveX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        // SDL counts a stick pushed down as positive, the game up. The test for zero avoids a
        // negative zero.
        v = v == 0 ? 0.0f : -v;
        return StickAxis::MoveY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return StickAxis::LookX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        v = v == 0 ? 0.0f : -v;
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

// The left button gives nullopt too; Session passes it on as a click instead.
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

// A nullopt has two meanings, told apart by the error: empty for a line with nothing on it, filled
// for one that is wrong. That is why the error is cleared first.
std::optional<PadLine> ParsePadLine(std::string_view line, std::string& error) {
    error.clear();
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Each call takes the next word off the front of the line, so the order of the calls decides
    // which word is the name and which the value. A carriage return counts as a blank, so lines
    // ending in CR LF work as well.
    auto word = [&line]() {
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string_view::npos) return std::string();
        size_t e = line.find_first_of(" \t\r", b);
        std::string w(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
        line = e == std::string_view::npos ? std::string_view() : line.substr(e);
        return w;
    };
    std::string name = word();
    if (name.empty()) return std::nullopt;
    std::string arg = word();
    if (!word().empty()) {
        error = "one control and one value to a line";
        return std::nullopt;
    }
    PadLine out;
    if (auto b = SDL_GameControllerGetButtonFromString(name.c_str());
        b != SDL_CONTROLLER_BUTTON_INVALID) {
        if (arg != "down" && arg != "up") {
            error = "button \"" + name + "\" takes down or up, not \"" + arg + "\"";
            return std::nullopt;
        }
        out.index = b;
        out.down = arg == "down";
        return out;
    }
    if (auto a = SDL_GameControllerGetAxisFromString(name.c_str());
        a != SDL_CONTROLLER_AXIS_INVALID) {
        char* end = nullptr;
        // strtod also accepts "nan" and trailing text. The range test is written so that a NaN
        // fails it, and the end pointer must stand at the end of the word; it is read only when
        // there was a word to parse.
        double v = arg.empty() ? NAN : std::strtod(arg.c_str(), &end);
        if (arg.empty() || *end != 0 || !(v >= -1 && v <= 1)) {
            error = "axis \"" + name + "\" takes a number from -1 to 1, not \"" + arg + "\"";
            return std::nullopt;
        }
        out.isAxis = true;
        out.index = a;
        // The two halves are scaled apart because the raw range is lopsided: -1 gives -32768, 1
        // gives 32767 and 0.5 gives 16384.
        out.value = int(std::lround(v < 0 ? v * 32768 : v * 32767));
        return out;
    }
    error = "no controller button or axis \"" + name + "\"";
    return std::nullopt;
}

// On each failure the returned null also destroys the half-built pad, and the destructor undoes
// just the steps that were reached. The input is opened once here only to report a bad path to the
// caller; the thread opens it again for itself.
std::unique_ptr<VirtualPad> VirtualPad::Open(const std::filesystem::path& input,
                                             std::string& error) {
    std::unique_ptr<VirtualPad> pad(new VirtualPad());
    pad->deviceIndex_ = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (pad->deviceIndex_ < 0) {
        error = std::string("no virtual game controller: ") + SDL_GetError();
        return nullptr;
    }
    pad->joystick_ = SDL_JoystickOpen(pad->deviceIndex_);
    if (!pad->joystick_) {
        error = std::string("the virtual game controller does not open: ") + SDL_GetError();
        return nullptr;
    }
    // A fifo opens at once, with or without a writer; the reader waits for lines.
    int fd = ::open(input.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        error = "controller input " + input.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    ::close(fd);
    // Started last, since the thread uses joystick_ from its first line on.
    pad->reader_ = std::thread(&VirtualPad::Feed, pad.get(), input.string());
    return pad;
}

// The reader must have ended before the joystick closes, because Apply uses it from that thread.
// Feed looks at stop_ between reads and sleeps 10 ms at a time, so the join is short.
VirtualPad::~VirtualPad() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (joystick_) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
}

void VirtualPad::Apply(const PadLine& l) {
    // SDL takes the lock of its joysticks here; the frame thread sees the change at its
    // next event poll.
    auto* j = static_cast<SDL_Joystick*>(joystick_);
    // The cast loses nothing: ParsePadLine keeps axis values within 16 bits.
    if (l.isAxis)
        SDL_JoystickSetVirtualAxis(j, l.index, Sint16(l.value));
    else
        SDL_JoystickSetVirtualButton(j, l.index, l.down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::Feed(std::string path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    // Holds text whose newline has not arrived yet. A read may end in the middle of a line, as in
    // "a do" and then "wn\n", and a last line without a newline is not applied.
    std::string pending;
    int lineNo = 0;
    char buf[512];
    while (!stop_) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // The end of a plain file lands here as well, so lines appended to it later are still
        // picked up.
        if (n <= 0) {
            // Nothing yet (or no writer on the fifo for now): look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pending.append(buf, size_t(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            ++lineNo;
            std::string error;
            if (auto l = ParsePadLine(line, error))
                Apply(*l);
            else if (!error.empty())
                std::fprintf(stderr, "sneakhouse: %s:%d: %s; line ignored\n", path.c_str(), lineNo,
                             error.c_str());
        }
    }
    ::close(fd);
}

} // namespace sneak::client
