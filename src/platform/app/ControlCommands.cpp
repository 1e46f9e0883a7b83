/*
 * Replays desktop input from a scenario. Key, mouse and stick handlers only store their values in
 * the engine's input, which RunFrame latches at the start of a frame, so they take effect once a
 * `step` follows. Pointer clicks, screen size and control settings go straight to their targets
 * instead. `step` is the command here that runs frames, so the order of lines around it decides
 * which frame sees what.
 */
#include "platform/app/ControlCommands.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/ui/Ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sneak {

namespace {

// Narrows the parsed double to float. On failure `out` keeps its old value, which callers with an
// unset variable must not read.
bool Number(const std::string& s, float& out) {
    double d = 0;
    if (!ScenarioRunner::ParseNumber(s, d)) return false;
    out = float(d);
    return true;
}

// Reads exactly `n` numbers starting at word `from`; extra words are refused as well as missing
// ones. For `mouse-move 3 -2`, `from` is 1 and `n` is 2, so the line must have 3 words. A bad word
// may leave `out` partly filled, so use it only after true.
bool Numbers(const std::vector<std::string>& w, size_t from, float* out, size_t n,
             const std::string& usage, std::string& error) {
    if (w.size() != from + n) {
        error = "usage: " + usage;
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (!Number(w[from + i], out[i])) {
            error = w[0] + ": \"" + w[from + i] + "\" is not a number (usage: " + usage + ")";
            return false;
        }
    return true;
}

// Everything is validated before the first setting is written, so a refused line leaves the
// controls as they were.
bool Controls(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Engine& e = r.GetEngine();
    const char* usage = "usage: controls on|off [SENSITIVITY [invert]]";
    if (w.size() < 2 || w.size() > 4 || (w[1] != "on" && w[1] != "off") ||
        (w.size() == 4 && w[3] != "invert")) {
        error = usage;
        return false;
    }
    if (w.size() >= 3) {
        float s;
        if (!Number(w[2], s) || s <= 0) {
            error = "controls: the sensitivity is a number above 0, got \"" + w[2] + "\"";
            return false;
        }
        e.Controls().settings.mouseSensitivity = s;
    }
    // Unlike the sensitivity, which stays when left out, inversion is set by every call: a plain
    // `controls on` turns it off.
    e.Controls().settings.invertY = w.size() == 4;
    e.EnableControls(w[1] == "on");
    return true;
}

bool KeyCommand(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 3 || (w[2] != "down" && w[2] != "up")) {
        error = "usage: key NAME down|up";
        return false;
    }
    std::optional<Key> key = EnumFromName<Key>(w[1]);
    if (!key) {
        error = "key: no key named \"" + w[1] + "\"";
        return false;
    }
    // The key keeps this state over later frames until another line changes it, so a press needs
    // both a `down` and an `up`.
    r.GetEngine().GetInput().SetKey(*key, w[2] == "down");
    return true;
}

bool MouseMove(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    float d[2];
    if (!Numbers(line.words, 1, d, 2, "mouse-move DX DY", error)) return false;
    r.GetEngine().GetInput().AddMouseDelta({d[0], d[1]});
    return true;
}

bool MouseButtonCommand(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    std::optional<MouseButton> button =
        w.size() == 3 ? EnumFromName<MouseButton>(w[1]) : std::nullopt;
    // `button` is empty unless the line has three words, so testing it first also guards the read
    // of w[2].
    if (!button || (w[2] != "down" && w[2] != "up")) {
        error = "usage: mouse-button left|right|middle down|up";
        return false;
    }
    r.GetEngine().GetInput().SetMouseButton(*button, w[2] == "down");
    return true;
}

bool MouseWheel(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    float steps;
    if (!Numbers(line.words, 1, &steps, 1, "mouse-wheel STEPS", error)) return false;
    r.GetEngine().GetInput().AddScroll(steps);
    return true;
}

bool StickCommand(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    std::optional<StickAxis> axis = w.size() == 3 ? EnumFromName<StickAxis>(w[1]) : std::nullopt;
    float v;
    // An empty `axis` covers a wrong word count too, which keeps w[2] in range.
    if (!axis || !Number(w[2], v)) {
        error = "usage: stick move-x|move-y|look-x|look-y VALUE";
        return false;
    }
    r.GetEngine().GetInput().SetAxis(*axis, v);
    return true;
}

bool PointerClickCommand(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    float p[2];
    if (!Numbers(line.words, 1, p, 2, "pointer-click X Y", error)) return false;
    Engine& e = r.GetEngine();
    // The click is handled at once, not on the next frame, and is placed by the screen size of
    // this moment. A `screen` line meant for it has to come before.
    Ui::PointerClick(e.GetWorld(), {p[0], p[1]}, e.GetApplication().ScreenSize());
    return true;
}

bool ScreenCommand(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    float s[2];
    if (!Numbers(line.words, 1, s, 2, "screen WIDTH HEIGHT", error)) return false;
    if (s[0] < 1 || s[1] < 1) {
        error = "screen: the size is at least 1 x 1 pixels";
        return false;
    }
    r.GetEngine().GetApplication().SetScreenSize({s[0], s[1]});
    return true;
}

bool Step(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    float dt;
    int count = 1;
    if (w.size() == 3) {
        // A run of equal frames, as a long recording writes them.
        if (!ScenarioRunner::ParseInt(w[2], count) || count < 1 || count > 216000) {
            error = "step: COUNT is a whole number from 1 to 216000 (an hour), got " +
                    ScenarioRunner::Quote(w[2]);
            return false;
        }
    }
    // Numbers insists on an exact length, so it is handed only the first two words and COUNT stays
    // out of its way. `step 0.02 50` passes as `step 0.02` and then runs 50 frames, one second in
    // all. A line of more than three words ends in the usage text whatever the number was.
    if (!Numbers(std::vector<std::string>(w.begin(), w.begin() + std::min<size_t>(w.size(), 2)), 1,
                 &dt, 1, "step SECONDS [COUNT]", error) ||
        w.size() > 3)
        return w.size() > 3 ? r.Usage(line, error) : false;
    if (dt <= 0 || dt > 1) {
        error = "step: a frame lasts more than 0 and at most 1 s, got " + w[1];
        return false;
    }
    // All frames run before the next line is read, so input set earlier is what the whole run
    // starts from.
    for (int i = 0; i < count; ++i)
        r.GetEngine().RunFrame(dt);
    return true;
}

} // namespace

// Ties each command word to its handler and usage text. Several handlers also spell out their
// usage in their own errors, so a change of syntax has to be made in both places.
void RegisterControlCommands() {
    ScenarioRunner::RegisterCommand(
        "controls",
        "controls on|off [SENSITIVITY [invert]]  # keys, mouse and sticks drive the player and "
        "the on-screen buttons",
        Controls);
    ScenarioRunner::RegisterCommand("key", "key NAME down|up  # a key, seen from the next frame",
                                    KeyCommand);
    ScenarioRunner::RegisterCommand(
        "mouse-move", "mouse-move DX DY  # mouse counts for the next frame (y up)", MouseMove);
    ScenarioRunner::RegisterCommand(
        "mouse-button", "mouse-button left|right|middle down|up  # held from the next frame",
        MouseButtonCommand);
    ScenarioRunner::RegisterCommand(
        "mouse-wheel", "mouse-wheel STEPS  # wheel steps for the next frame (up > 0)", MouseWheel);
    ScenarioRunner::RegisterCommand(
        "stick", "stick move-x|move-y|look-x|look-y VALUE  # a controller axis, -1..1, held",
        StickCommand);
    ScenarioRunner::RegisterCommand(
        "pointer-click", "pointer-click X Y  # a click at a screen point (y up), as the pointer's",
        PointerClickCommand);
    ScenarioRunner::RegisterCommand(
        "screen", "screen WIDTH HEIGHT  # the window's size in layout units", ScreenCommand);
    ScenarioRunner::RegisterCommand(
        "step",
        "step SECONDS [COUNT]  # COUNT frames (1) of that length, as play --record writes them",
        Step);
}

} // namespace sneak
