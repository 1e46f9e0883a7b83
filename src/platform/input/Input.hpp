#pragma once

#include "platform/input/Actions.hpp"
#include "platform/input/Keys.hpp"
#include "platform/input/Touch.hpp"
#include "platform/math/Vec2.hpp"

#include <array>
#include <bitset>
#include <span>
#include <string>
#include <vector>

namespace sneak {

enum class CursorLockMode { None, Locked, Confined };

template <>
struct EnumNames<CursorLockMode> {
    static constexpr std::array names = {"none", "locked", "confined"};
};

class Input;

// A game controller's two sticks, each axis -1..1 (y up, x to the right).
enum class StickAxis { MoveX, MoveY, LookX, LookY };

template <>
struct EnumNames<StickAxis> {
    static constexpr std::array names = {"move-x", "move-y", "look-x", "look-y"};
};

// Where a frame's input comes from on the desktop: the client's devices. Headless runs
// have none; scripts and tests feed the Input directly between frames.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called when the frame's input is latched: push what happened since the last call
    // (keys, buttons, motion, touches) through the Input's feeding side.
    virtual void Poll(Input& input) = 0;
    // The game changed the cursor; apply it to the window.
    virtual void ApplyCursor(CursorLockMode mode, bool visible) {
        (void)mode;
        (void)visible;
    }
};

// The frame's keyboard, mouse and touch state. Whatever is fed between two frames shows
// up together when the next frame latches it (frame phase 1) and stays as it is for the
// whole frame, so every component of a frame sees the same input.
//
// Touches advance as on a device: a finger reads `Began` in the frame it went down,
// `Moved` in a frame it moved (delta = movement in that frame), `Stationary` in a frame
// it did not, and `Ended` or `Canceled` in the frame it went away; the frame after, it
// is gone. A finger that goes down and up between two frames still shows `Began` first:
// its end waits for the next frame.
class Input {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr size_t kMaxQueuedTouchEvents = 256;

    Input();

    // --- reading, during a frame --------------------------------------------------
    int TouchCount() const { return int(touches_.size()); }
    // The touch at `index` (0 .. count-1, in the order the fingers went down). A bad
    // index is logged and reads as a canceled touch with id -1.
    Touch TouchAt(int index) const;
    std::span<const Touch> Touches() const { return touches_; }
    // The touch with that finger id in this frame, or null.
    const Touch* FindTouch(int id) const;

    bool KeyHeld(Key key) const { return held_[size_t(key)]; }
    bool KeyPressed(Key key) const { return pressed_[size_t(key)]; }   // went down this frame
    bool KeyReleased(Key key) const { return released_[size_t(key)]; } // went up this frame
    bool AnyKeyPressed() const { return pressed_.any(); }

    bool MouseHeld(MouseButton b) const { return mouseHeld_[size_t(b)]; }
    bool MousePressed(MouseButton b) const { return mousePressed_[size_t(b)]; }
    bool MouseReleased(MouseButton b) const { return mouseReleased_[size_t(b)]; }
    Vec2 MousePosition() const { return mousePosition_; }
    Vec2 MouseDelta() const { return mouseDelta_; } // motion this frame, also while locked
    float Scroll() const { return scroll_; }
    // A stick axis as it stands this frame (held until fed again).
    float Axis(StickAxis a) const { return axes_[size_t(a)]; }

    // The game's wish for the cursor; the desktop source applies it.
    CursorLockMode CursorLock() const { return cursorLock_; }
    void SetCursorLock(CursorLockMode mode) { cursorLock_ = mode; }
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

    // --- feeding, between frames --------------------------------------------------
    // Touch events; false with a reason when they do not fit the fingers that are down
    // (a second begin of one finger, a move or end of a finger that is not down, more
    // than kMaxTouches fingers, a position that is not finite).
    bool BeginTouch(int id, Vec2 position, std::string& error);
    bool MoveTouch(int id, Vec2 position, std::string& error);
    bool EndTouch(int id, std::string& error);
    bool CancelTouch(int id, std::string& error);
    // Fingers that are down once everything fed so far is latched.
    bool IsFingerDown(int id) const;

    void SetKey(Key key, bool down);
    void SetMouseButton(MouseButton b, bool down);
    void SetMousePosition(Vec2 position) { pendingMousePosition_ = position; }
    void AddMouseDelta(Vec2 delta) { pendingMouseDelta_ += delta; }
    void AddScroll(float amount) { pendingScroll_ += amount; }
    void SetAxis(StickAxis a, float value);
    // Lets go of every key, button and finger (the window lost focus).
    void ReleaseAll();

    // Not owned; null for none. A new source is told the cursor state at its first latch.
    void SetSource(InputSource* source) {
        source_ = source;
        cursorApplied_ = false;
    }

    // The buttons that answer the control actions now, kept by the buttons themselves.
    ActionIndex& Actions() { return actions_; }
    const ActionIndex& Actions() const { return actions_; }

    // --- frame phase 1 ------------------------------------------------------------
    void Latch();

private:
    enum class EventKind { Begin, Move, End, Cancel };
    struct TouchEvent {
        EventKind kind;
        int id;
        Vec2 position;
    };
    bool Queue(EventKind kind, int id, Vec2 position, std::string& error);
    void LatchTouches();
    Touch* Find(int id);

    InputSource* source_ = nullptr;
    ActionIndex actions_;

    std::vector<Touch> touches_;
    std::vector<TouchEvent> events_;
    std::vector<int> down_; // fingers down once the queue is latched

    std::bitset<kKeyCount> held_, pressed_, released_;
    std::bitset<kKeyCount> pendingHeld_, pendingPressed_, pendingReleased_;
    std::bitset<kMouseButtonCount> mouseHeld_, mousePressed_, mouseReleased_;
    std::bitset<kMouseButtonCount> pendingMouseHeld_, pendingMousePressed_, pendingMouseReleased_;
    Vec2 mousePosition_, mouseDelta_, pendingMousePosition_, pendingMouseDelta_;
    float scroll_ = 0, pendingScroll_ = 0;
    std::array<float, 4> axes_{}, pendingAxes_{};

    CursorLockMode cursorLock_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    CursorLockMode appliedLock_ = CursorLockMode::None;
    bool appliedVisible_ = true;
    bool cursorApplied_ = false;
};

} // namespace sneak
