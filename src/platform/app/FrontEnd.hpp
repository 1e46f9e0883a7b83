#pragma once

#include "platform/app/PlayerControls.hpp"
#include "platform/math/Vec2.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace sneak {

class Button;
class Engine;

// Frames a scene load may take before it counts as stuck.
inline constexpr int kMaxLoadFrames = 600;

// Loads a scene by name the way the game does (asynchronously, stepping frames until
// it is live) or a scene file at once, then runs its first frame. Scripts, `shot`,
// `play` and the desktop all start a scene this way, so a replay runs the same frames.
// False with the reason in `error`.
bool LoadUntilLive(Engine& engine, const std::string& scene, bool isFile, std::string& error);

// A dialog holds the player: a button that answers no action (a panel's, a dialog's,
// a menu's) or goes back is up and takes clicks. Look and movement stop and the cursor goes free.
bool DialogUp(const ActionIndex& index);

// A game controller's buttons, as any front end reports them.
enum class PadButton { A, B, X, Y, Start, LeftShoulder, DpadUp, DpadDown, DpadLeft, DpadRight };

// What every front end shares over the engine: focus, the dialog rule, clicks and taps
// on the widgets, controller buttons, prompts and the cursor. A front end feeds its
// devices in and draws what this says; it holds no game rules of its own.
class FrontEnd {
public:
    explicit FrontEnd(Engine& engine);

    // Each input this front end feeds, as a script line, for a recording.
    std::function<void(const std::string& line)> record;
    // The player's field of view for the body's camera; 0 leaves the scene's.
    float fieldOfView = 0;

    // Keys and controller buttons. While a dialog is up, arrows, Tab, the d-pad and the
    // left stick move a focus between its buttons, Enter and A press the focused one,
    // and B goes back.
    void Key(Key key, bool down);
    void Pad(PadButton button, bool down);
    void Stick(StickAxis axis, float value);
    // The button the keyboard or controller would press, while its ring is shown.
    Button* FocusedButton() const;
    // A click of the pointer at a layout point (y up): the widget under it, else an
    // on-screen control whose touch-sized area holds it. True when a button took it.
    bool Click(Vec2 point);
    // A finger: as a click, and the touch controls show from now on.
    bool Tap(Vec2 point);
    // The mouse or keyboard was used: the touch controls hide again.
    void PointerOrKeyUsed() { touchShown_ = false; }
    // The mouse moved or clicked: the focus ring hides until the keys are used again.
    void PointerUsed() {
        touchShown_ = false;
        focusShown_ = false;
    }
    bool TouchControlsShown() const { return touchShown_; }

    // Focus lost lets go of every key and pauses the level; it stays paused while the
    // window is unfocused, also after a restart or a load.
    void SetFocused(bool focused);
    bool Focused() const { return focused_; }
    // The front end's own screens (settings, an ad, a notice) over the game. While one
    // is up it holds the game: presses are its, not the game's (releases still reach
    // the game). Esc and B close the first one up; Enter and A too where
    // `confirmCloses`. `close` may be empty: a notice closes itself.
    struct Overlay {
        std::function<bool()> up;
        std::function<void()> close;
        bool confirmCloses = false;
    };
    void AddOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }
    bool OverlayUp() const;

    // Relative mouse movement: the look.
    void Look(Vec2 delta);
    // A finger on the screen at a layout point; a new one also taps what is under it.
    enum class TouchPhase { Begin, Move, End };
    bool Touch(TouchPhase phase, int id, Vec2 point);
    // The game lays out in the window's layout units; a change is recorded.
    void SetScreen(Vec2 layout);
    // The front end offers its own "Settings" button: nothing is being played and the
    // scene has no settings button of its own.
    bool OffersSettings() const;

    bool DialogUp() const;
    // The player walks and looks around: focused, nothing over the level, time running.
    bool IsPlaying() const;
    // The view is the body's own camera (a crosshair means something), not one behind it.
    bool FirstPerson() const;
    // The on-screen controls of this frame (null where none answers).
    std::array<Button*, kControlActionCount> Controls() const;
    // The on-screen controls to draw, and those left out of the picture: the touch
    // controls show once a finger is used and go with the mouse or keys. Pause and back
    // are in neither: the mouse clicks the scene's own buttons for them.
    void DrawnControls(std::array<Button*, kControlActionCount>& shown,
                       std::array<Button*, kControlActionCount>& hidden) const;
    // "E — pick up    R — open door": the actions a key would do now.
    std::string Prompt() const;

    // Before each frame: held clicks, pause while unfocused, the cursor, the camera's
    // field of view.
    void BeforeFrame();

private:
    // A level runs: a body to drive, time moving, no dialog.
    bool LevelRunning() const;
    bool Press(Button& button);
    // The buttons a focus may rest on, top to bottom and left to right.
    std::vector<Button*> Focusable() const;
    void MoveFocus(int step);
    bool PressFocus();
    // The first overlay up, if any.
    const Overlay* TopOverlay() const;
    // True when the press went to an overlay.
    bool OverlayPress(bool back, bool confirm);

    Engine& engine_;
    bool focused_ = true;
    std::vector<Overlay> overlays_;
    // Whether the active scene brings its own settings button, looked up once per scene.
    mutable const void* linkScene_ = nullptr;
    mutable size_t linkRoots_ = 0;
    mutable bool sceneHasLink_ = false;
    bool touchShown_ = false;
    Ref<Button> focus_;
    bool focusShown_ = false;
    std::array<float, 4> stick_{}; // the sticks as last fed, for the focus's edges
    // Clicks and presses that came while a scene just loaded (or a panel just opened) had
    // not had its first frame; they land before the next frame, once it has.
    struct Held {
        Ref<Button> button;
        Vec2 point{};
        bool press = false; // else a pointer click at `point`
    };
    std::vector<Held> held_;
    size_t heldReady_ = 0; // the first ones, held before the last frame
    bool Hold(Button* button, Vec2 point);
    bool PressNow(Button& button);
    bool ClickNow(Vec2 point);
};

} // namespace sneak
