/*
 * Turns device input into engine input, button clicks and focus moves, and reports what it passes
 * on as script lines through `record`. Key and pad presses go to the first overlay up, if there is
 * one, and otherwise to the engine's Input or to buttons found through its ActionIndex. Clicks
 * that come before a world's first frame wait in held_ until BeforeFrame lands them, so that has
 * to run ahead of each frame; it also sets the cursor and pauses an unfocused level. LoadUntilLive
 * stands apart and steps the engine itself.
 */
#include "platform/app/FrontEnd.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/SettingsLink.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectLayout.hpp"
#include "platform/ui/Ui.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sneak {

// A file is loaded within the call, while a named scene needs frames to pass, so they are run
// here. When a file fails, all its errors are joined into `error`, one to a line.
bool LoadUntilLive(Engine& engine, const std::string& scene, bool isFile, std::string& error) {
    SceneManager& scenes = engine.Scenes();
    auto quote = [](const std::string& s) { return "\"" + s + "\""; };
    if (isFile) {
        DataErrors errors;
        if (!scenes.LoadFileNow(scene, errors)) {
            error = errors.empty() ? "cannot load " + scene : errors[0].Message();
            for (size_t i = 1; i < errors.size(); ++i)
                error += "\n" + errors[i].Message();
            return false;
        }
    } else {
        // Checked up front, so an unknown name gets its own message and no frame is run for it.
        if (scenes.List().IndexOf(scene) < 0) {
            error = "scene " + quote(scene) + " is not in the scene list";
            return false;
        }
        scenes.LoadScene(scene);
        // The cap ends a load that never finishes: 600 frames at the default step of 1/60 s are 10
        // seconds of stepped time.
        for (int f = 0; scenes.Busy() && f < kMaxLoadFrames; ++f)
            engine.RunFrame();
        // The outcome is judged by the active scene's name, not by why the loop ended. With three
        // errors the message shows the first and then "(and 2 more error(s) in the log)".
        if (scenes.ActiveName() != scene) {
            const DataErrors& why = scenes.LastFailure();
            error = "scene " + quote(scene) + " did not load";
            if (why.empty())
                error += " (the active scene is " + quote(scenes.ActiveName()) + ")";
            else
                error += ": " + why[0].Message() +
                         (why.size() > 1 ? " (and " + std::to_string(why.size() - 1) +
                                               " more error(s) in the log)"
                                         : "");
            return false;
        }
    }
    engine.RunFrame(); // its first frame
    return true;
}

// Back is asked for separately because it answers an action, so it is not among the plain buttons.
// One that is present but takes no clicks does not count as a dialog.
bool DialogUp(const ActionIndex& index) {
    for (const Ref<Button>& r : index.Plain())
        if (Button* b = r.Get(); b && b->Clickable()) return true;
    Button* back = index.Live(ControlAction::Back);
    return back && back->Clickable();
}

FrontEnd::FrontEnd(Engine& engine) : engine_(engine) {}

// Overlays are tried in the order they were added, so with two up the earlier one gets the
// presses. One without an `up` function never counts.
const FrontEnd::Overlay* FrontEnd::TopOverlay() const {
    for (const Overlay& o : overlays_)
        if (o.up && o.up()) return &o;
    return nullptr;
}

bool FrontEnd::OverlayUp() const {
    return TopOverlay() != nullptr;
}

// True for any press while an overlay is up, even one that closes nothing; callers then stop,
// which keeps the press from the game below.
bool FrontEnd::OverlayPress(bool back, bool confirm) {
    const Overlay* top = TopOverlay();
    if (!top) return false;
    if ((back || (confirm && top->confirmCloses)) && top->close) top->close();
    return true;
}

// Only presses are offered to overlays. A release still reaches Input, or a key held since before
// the overlay opened would stay down. A press an overlay takes is not recorded.
void FrontEnd::Key(sneak::Key key, bool down) {
    if (down && OverlayPress(key == sneak::Key::Escape, key == sneak::Key::Enter)) return;
    engine_.GetInput().SetKey(key, down);
    if (record)
        record(std::string("key ") + EnumNames<sneak::Key>::names[size_t(key)] +
               (down ? " down" : " up"));
    // Input already has the key here, so a dialog adds focus handling to it and does not replace
    // it.
    if (!down || !DialogUp()) return;
    switch (key) {
    case sneak::Key::Tab:
    case sneak::Key::Down:
    case sneak::Key::Right:
        MoveFocus(+1);
        break;
    case sneak::Key::Up:
    case sneak::Key::Left:
        MoveFocus(-1);
        break;
    case sneak::Key::Enter:
        PressFocus();
        break;
    default:
        break;
    }
}

// Built afresh on each call from the buttons that take clicks now. The raw pointers are for
// immediate use; focus_ keeps a Ref instead.
std::vector<Button*> FrontEnd::Focusable() const {
    struct Spot {
        Button* b;
        Vec2 c;
    };
    std::vector<Spot> spots;
    Vec2 screen = engine_.GetApplication().ScreenSize();
    const ActionIndex& index = engine_.GetInput().Actions();
    // The order comes from positions on the screen, so a button without a RectLayout cannot be
    // placed and is left out.
    auto add = [&](Button* b) {
        if (!b || !b->Clickable()) return;
        if (const RectLayout* r = b->Object().GetComponent<RectLayout>())
            spots.push_back({b, r->Rect(screen).Center()});
    };
    for (const Ref<Button>& r : index.Plain())
        add(r.Get());
    add(index.Live(ControlAction::Back));
    // Rows first (y up: the higher row comes first), then along the row.
    std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
        if (std::abs(a.c.y - b.c.y) > 8) return a.c.y > b.c.y;
        return a.c.x < b.c.x;
    });
    std::vector<Button*> out;
    for (const Spot& s : spots)
        out.push_back(s.b);
    return out;
}

// With the ring hidden, a step back shows it again on the button it last had, if that can still
// take the focus; otherwise it starts at the first one.
void FrontEnd::MoveFocus(int step) {
    std::vector<Button*> all = Focusable();
    if (all.empty()) return;
    auto at = std::find(all.begin(), all.end(), focus_.Get());
    if (!focusShown_ || at == all.end()) {
        // The first move shows the ring where the keys start: the first button.
        focus_ = step > 0 || at == all.end() ? all.front() : *at;
    } else {
        int n = int(all.size());
        // Adding n keeps the index from going negative: with 3 buttons, a step of -1 from 0 gives
        // (0 - 1 + 3) % 3 = 2, the last one.
        int i = (int(at - all.begin()) + step % n + n) % n;
        focus_ = all[size_t(i)];
    }
    focusShown_ = true;
}

// Without a focused button the press only brings up the ring and returns false; it takes a second
// press to click.
bool FrontEnd::PressFocus() {
    Button* b = FocusedButton();
    if (!b) {
        MoveFocus(+1);
        return false;
    }
    return Press(*b);
}

// Checked against Focusable again, since the button may have stopped taking clicks after the focus
// came to it.
Button* FrontEnd::FocusedButton() const {
    if (!focusShown_) return nullptr;
    Button* b = focus_.Get();
    if (!b) return nullptr;
    std::vector<Button*> all = Focusable();
    return std::find(all.begin(), all.end(), b) != all.end() ? b : nullptr;
}

// A value equal to the last one is dropped, so feeding a resting stick every frame does not fill
// the recording.
void FrontEnd::Stick(StickAxis axis, float value) {
    if (stick_[size_t(axis)] == value) return;
    engine_.GetInput().SetAxis(axis, value);
    if (record) {
        char buf[64];
        // Nine significant digits are enough to read back the same float, so the recorded line
        // keeps the exact value.
        std::snprintf(buf, sizeof buf, " %.9g", value);
        record(std::string("stick ") + EnumNames<StickAxis>::names[size_t(axis)] + buf);
    }
    float before = stick_[size_t(axis)];
    stick_[size_t(axis)] = value;
    // A push of the left stick past half way is one step of the focus.
    constexpr float kEdge = 0.5f;
    // Only crossing the half-way mark counts: 0.3 to 0.6 moves the focus once, 0.6 to 0.9 does
    // not, and the stick must come back below 0.5 before it can move it again.
    if ((axis == StickAxis::MoveX || axis == StickAxis::MoveY) && DialogUp() &&
        std::abs(value) >= kEdge && std::abs(before) < kEdge) {
        bool forward = axis == StickAxis::MoveX ? value > 0 : value < 0; // down the screen
        MoveFocus(forward ? +1 : -1);
    }
}

void FrontEnd::Pad(PadButton button, bool down) {
    if (down && OverlayPress(button == PadButton::B, button == PadButton::A)) return;
    // In a dialog A presses the focused button and B goes back.
    if (DialogUp() && (button == PadButton::A || button == PadButton::B)) {
        // The press has done the work, so the release is swallowed and never reaches a bound key.
        if (!down) return;
        if (button == PadButton::A) {
            PressFocus();
        } else if (Button* back = engine_.GetInput().Actions().Live(ControlAction::Back)) {
            Press(*back);
        }
        return;
    }
    // Otherwise a controller button stands for a bound key, so a recording replays it so.
    const auto& b = engine_.Controls().settings.bindings;
    auto bound = [&](ControlAction a) { return b[size_t(a)]; };
    switch (button) {
    case PadButton::A:
        return Key(bound(ControlAction::PickUp), down);
    case PadButton::B:
        return Key(bound(ControlAction::Drop), down);
    case PadButton::X:
        return Key(bound(ControlAction::Perform), down);
    case PadButton::Y:
        return Key(bound(ControlAction::Door), down);
    case PadButton::Start:
        return Key(bound(ControlAction::Pause), down);
    case PadButton::LeftShoulder:
        return Key(bound(ControlAction::Jump), down);
    case PadButton::DpadUp:
        // The d-pad needs no dialog case of its own: as an arrow key it moves the focus in Key.
        return Key(sneak::Key::Up, down);
    case PadButton::DpadDown:
        return Key(sneak::Key::Down, down);
    case PadButton::DpadLeft:
        return Key(sneak::Key::Left, down);
    case PadButton::DpadRight:
        return Key(sneak::Key::Right, down);
    }
}

// True means the click is kept for later; false means the caller must carry it out now.
bool FrontEnd::Hold(Button* button, Vec2 point) {
    // Behind one already held, so they land in the order they came.
    if (held_.empty() && !engine_.GetWorld().AwaitingFirstFrame()) return false;
    // The last field remembers that this was a button press. The Ref may be empty by the time it
    // lands, and without the flag that would pass for a pointer click at (0, 0).
    held_.push_back({button, point, button != nullptr});
    return true;
}

// Also true when the press was only held, before any click has run.
bool FrontEnd::Press(Button& button) {
    if (!button.Clickable()) return false;
    return Hold(&button, {}) || PressNow(button);
}

// Recorded when it lands, not when it came, so a held press is written at the point where it takes
// effect.
bool FrontEnd::PressNow(Button& button) {
    if (record) record("click \"@" + button.Object().Path() + "\"");
    return button.Click();
}

bool FrontEnd::Click(Vec2 p) {
    return Hold(nullptr, p) || ClickNow(p);
}

// Widgets get the point first. The touch-sized areas are tried only when none took it, so they
// cannot take a click from a widget under the pointer.
bool FrontEnd::ClickNow(Vec2 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "pointer-click %g %g", p.x, p.y);
    if (record) record(buf);
    World& world = engine_.GetWorld();
    Vec2 layout = engine_.GetApplication().ScreenSize();
    if (Ui::PointerClick(world, p, layout, touchShown_)) return true;
    // A finger near an on-screen control: its touch-sized area takes the tap.
    for (Button* b : Controls()) {
        const RectLayout* r = b ? b->Object().GetComponent<RectLayout>() : nullptr;
        if (r && b->Clickable() && TouchRect(r->Rect(layout)).Contains(p)) return PressNow(*b);
    }
    return false;
}

bool FrontEnd::Tap(Vec2 p) {
    // Set before the click, because ClickNow hands this flag to the widget search.
    touchShown_ = true;
    return Click(p);
}

void FrontEnd::Look(Vec2 d) {
    engine_.GetInput().AddMouseDelta(d);
    char buf[96];
    std::snprintf(buf, sizeof buf, "mouse-move %g %g", d.x, d.y);
    if (record) record(buf);
}

bool FrontEnd::Touch(TouchPhase phase, int id, Vec2 p) {
    Input& input = engine_.GetInput();
    std::string error;
    bool ok = phase == TouchPhase::Begin ? input.BeginTouch(id, p, error)
              : phase == TouchPhase::End ? input.EndTouch(id, error)
                                         : input.MoveTouch(id, p, error);
    // A touch that Input refuses is neither recorded nor turned into a tap.
    if (!ok) return false;
    if (record) {
        char buf[96];
        if (phase == TouchPhase::End)
            std::snprintf(buf, sizeof buf, "touch end %d", id);
        else
            std::snprintf(buf, sizeof buf, "touch %s %d %g %g",
                          phase == TouchPhase::Begin ? "begin" : "move", id, p.x, p.y);
        record(buf);
    }
    if (phase == TouchPhase::Begin) Tap(p);
    return true;
}

void FrontEnd::SetScreen(Vec2 layout) {
    Application& app = engine_.GetApplication();
    if (app.ScreenSize() == layout) return;
    app.SetScreenSize(layout);
    char buf[96];
    std::snprintf(buf, sizeof buf, "screen %g %g", layout.x, layout.y);
    if (record) record(buf);
}

// The scene is searched again only when the address or length of its root list has changed;
// otherwise the cached answer stands.
bool FrontEnd::OffersSettings() const {
    if (IsPlaying()) return false;
    // A load or a new root object is the only way a settings button comes or goes.
    const World& world = engine_.GetWorld();
    const auto& roots = world.ActiveScene().roots;
    if (linkScene_ != roots.data() || linkRoots_ != roots.size()) {
        linkScene_ = roots.data();
        linkRoots_ = roots.size();
        sceneHasLink_ = world.FindComponent<SettingsLink>(true) != nullptr;
    }
    return !sceneHasLink_;
}

void FrontEnd::SetFocused(bool focused) {
    if (focused == focused_) return;
    // Set before the rest, since BeforeFrame below pauses the level only when it finds focused_
    // false.
    focused_ = focused;
    if (focused) return;
    Input& input = engine_.GetInput();
    // Released through Key so that each release is recorded; ReleaseAll alone would leave the keys
    // down in a replay.
    for (size_t k = 0; k < kKeyCount; ++k)
        if (input.KeyHeld(sneak::Key(k))) Key(sneak::Key(k), false);
    input.ReleaseAll();
    BeforeFrame(); // pause now, before another frame runs
}

bool FrontEnd::DialogUp() const {
    return sneak::DialogUp(engine_.GetInput().Actions());
}

// Leaves out window focus and overlays, which IsPlaying adds, so BeforeFrame can still find a
// level running behind an unfocused window.
bool FrontEnd::LevelRunning() const {
    return engine_.GetInput().Actions().Body() && engine_.GetClock().TimeScale() > 0 && !DialogUp();
}

bool FrontEnd::IsPlaying() const {
    return focused_ && !OverlayUp() && LevelRunning();
}

bool FrontEnd::FirstPerson() const {
    auto* body = static_cast<BodyController*>(engine_.GetInput().Actions().Body());
    SceneObject* cam = body ? body->camera.Get() : nullptr;
    const Camera* c = cam ? cam->GetComponent<Camera>() : nullptr;
    return c && c->IsActiveAndEnabled();
}

std::array<Button*, kControlActionCount> FrontEnd::Controls() const {
    std::array<Button*, kControlActionCount> out{};
    const ActionIndex& index = engine_.GetInput().Actions();
    for (size_t a = 0; a < kControlActionCount; ++a)
        out[a] = index.Live(ControlAction(a));
    return out;
}

// `hidden` starts out all null, so the swap moves a control there and clears it from `shown` in
// one step.
void FrontEnd::DrawnControls(std::array<Button*, kControlActionCount>& shown,
                             std::array<Button*, kControlActionCount>& hidden) const {
    shown = Controls();
    hidden = {};
    for (size_t a = 0; a < kControlActionCount; ++a)
        if (ControlAction(a) == ControlAction::Pause || ControlAction(a) == ControlAction::Back)
            shown[a] = nullptr;
        else if (!touchShown_)
            std::swap(shown[a], hidden[a]);
}

// Keys are read from the bindings on each call, so a rebound action shows its new key. A button's
// own prompt text wins over the general description.
std::string FrontEnd::Prompt() const {
    if (!IsPlaying()) return "";
    std::string prompt;
    const ActionIndex& index = engine_.GetInput().Actions();
    for (ControlAction a : {ControlAction::PickUp, ControlAction::Drop, ControlAction::Perform,
                            ControlAction::Door}) {
        Button* b = index.Live(a);
        if (!b || !b->Clickable()) continue;
        std::string key =
            EnumNames<sneak::Key>::names[size_t(engine_.Controls().settings.bindings[size_t(a)])];
        // toupper is undefined for negative values, which a plain char can have, hence the cast.
        for (char& ch : key)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (!prompt.empty()) prompt += "    ";
        prompt += key + " \xE2\x80\x94 " +
                  (b->prompt.empty() ? std::string(PlayerControls::Describe(a)) : b->prompt);
    }
    return prompt;
}

// Held clicks land first so that the pause, cursor and camera steps see their effect: one that
// opens a dialog frees the cursor in the same call.
void FrontEnd::BeforeFrame() {
    // Those held before the last frame land now: what was half set up then has had its
    // first frame (something created every frame must not hold them for ever, so this
    // does not ask again). Those held since wait for the coming frame.
    size_t ready = std::exchange(heldReady_, 0);
    for (size_t i = 0; i < ready && i < held_.size(); ++i) {
        // A copy, so the entry stays valid even if held_ grows during the click.
        Held h = held_[i];
        // A held press whose button has gone or no longer takes clicks is dropped.
        if (!h.press)
            ClickNow(h.point);
        else if (Button* b = h.button.Get(); b && b->Clickable())
            PressNow(*b);
    }
    held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(std::min(ready, held_.size())));
    Input& input = engine_.GetInput();
    const ActionIndex& index = input.Actions();
    // Asked on every call, so a level that starts while the window is unfocused is paused too.
    if (!focused_ && !OverlayUp() && LevelRunning())
        if (Button* pause = index.Live(ControlAction::Pause)) Press(*pause);
    bool playing = IsPlaying();
    input.SetCursorLock(playing ? CursorLockMode::Locked : CursorLockMode::None);
    input.SetCursorVisible(!playing);
    // Written on each call, so the camera of a newly loaded scene gets it as well.
    if (fieldOfView > 0)
        if (auto* body = static_cast<BodyController*>(index.Body()))
            if (SceneObject* cam = body->camera.Get())
                if (Camera* c = cam->GetComponent<Camera>()) c->fieldOfView = fieldOfView;
    // Two clicks held now are counted as 2 and land on the next call; a third that comes in
    // between queues behind them and waits one call more.
    heldReady_ = held_.size();
}

} // namespace sneak
