/*
 * Lets scenario scripts put fingers on the screen and check what the game sees. The touch command
 * feeds Input's queue, so its effect can be read only after the next latch; the two expect
 * commands read the current state and change nothing. Each handler checks its words before using
 * them and returns false with a reason in error.
 */
#include "platform/input/TouchCommands.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/input/Input.hpp"

#include <charconv>
#include <cmath>

namespace sneak {

namespace {

// from_chars reports empty text and numbers too big for an int through ec. The end check refuses
// trailing characters, as in "3x".
bool ParseId(const std::string& s, int& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool ParseCoord(const std::string& s, float& out) {
    // strtod stops at the start of an empty string, which is also its end, so the check below
    // would take it for 0.
    if (s.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The finite check refuses "inf" and "nan", and also "1e999", which strtod turns into
    // infinity.
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
    out = float(d);
    return true;
}

// Builds the choices for messages from the enum's own name table, so they follow it when it
// changes: CursorLockMode gives "none|locked|confined".
template <class E>
std::string NameList() {
    std::string list;
    for (const char* n : EnumNames<E>::names)
        list += (list.empty() ? "" : "|") + std::string(n);
    return list;
}

bool TouchCommand(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Input& input = runner.GetEngine().GetInput();
    const std::string usage =
        "usage: touch begin ID X Y | touch move ID X Y | touch end ID | touch cancel ID";
    // Has to come first, because w[1] and w[2] are read below.
    if (w.size() < 3) {
        error = usage;
        return false;
    }
    const std::string& what = w[1];
    bool positioned = what == "begin" || what == "move";
    bool lifted = what == "end" || what == "cancel";
    int id = 0;
    Vec2 at;
    // The word count includes the command itself: five with a position, three without. So "touch
    // end 4 10 10" gets the usage text.
    if ((!positioned && !lifted) || w.size() != (positioned ? 5u : 3u)) {
        error = usage;
        return false;
    }
    if (!ParseId(w[2], id)) {
        error = "touch " + what + ": the finger id is a whole number, got \"" + w[2] + "\"";
        return false;
    }
    if (positioned && (!ParseCoord(w[3], at.x) || !ParseCoord(w[4], at.y))) {
        error = "touch " + what + ": X and Y are numbers, got \"" + w[3] + "\" \"" + w[4] + "\"";
        return false;
    }
    // Format errors end above; from here Input decides whether the event fits the fingers that are
    // down, and its reason is passed on.
    if (what == "begin") return input.BeginTouch(id, at, error);
    if (what == "move") return input.MoveTouch(id, at, error);
    if (what == "end") return input.EndTouch(id, error);
    return input.CancelTouch(id, error);
}

bool ExpectTouch(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    const std::string usage = "usage: expect-touch ID " + NameList<TouchPhase>() + "|none [X Y]";
    int id = 0;
    Vec2 at;
    // The order matters: w[1] is read only once the count is known, and w[3] and w[4] only when
    // there are five words.
    if ((w.size() != 3 && w.size() != 5) || !ParseId(w[1], id) ||
        (w.size() == 5 && (!ParseCoord(w[3], at.x) || !ParseCoord(w[4], at.y)))) {
        error = usage;
        return false;
    }
    // Checked before the lookup, so a misspelt phase is reported as unknown and not as a mismatch.
    std::optional<TouchPhase> want;
    if (w[2] != "none") {
        want = EnumFromName<TouchPhase>(w[2]);
        if (!want) {
            error = "unknown touch phase \"" + w[2] + "\" (" + NameList<TouchPhase>() + "|none)";
            return false;
        }
    }
    const Touch* t = runner.GetEngine().GetInput().FindTouch(id);
    // Starting from "none" lets the one text comparison below also cover a finger that is absent.
    std::string got = "none";
    if (t) {
        got.clear();
        FieldTraits<TouchPhase>::Format(t->phase, got);
    }
    if (got != w[2]) {
        error = "expected touch " + w[1] + " \"" + w[2] + "\", got \"" + got + "\"";
        return false;
    }
    if (w.size() == 5) {
        // Reached by "expect-touch 3 none 10 20" when finger 3 is indeed absent: the phase
        // matches, but there is no position to compare.
        if (!t) {
            error = "expect-touch: a finger that is not down has no position";
            return false;
        }
        // Each axis may differ by 0.001, so 10.0005 matches 10 and 10.01 does not.
        if (std::fabs(t->position.x - at.x) > 1e-3f || std::fabs(t->position.y - at.y) > 1e-3f) {
            error = "expected touch " + w[1] + " at " + FormatFloat(at.x) + " " +
                    FormatFloat(at.y) + ", got " + FormatFloat(t->position.x) + " " +
                    FormatFloat(t->position.y);
            return false;
        }
    }
    return true;
}

bool ExpectCursor(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    std::optional<CursorLockMode> want;
    // A wrong word count and an unknown mode both leave want empty, so one usage message serves
    // both.
    if (w.size() == 2) want = EnumFromName<CursorLockMode>(w[1]);
    if (!want) {
        error = "usage: expect-cursor " + NameList<CursorLockMode>();
        return false;
    }
    // This is the lock the game asked for, which changes as soon as it is set, without waiting for
    // a latch.
    CursorLockMode got = runner.GetEngine().GetInput().CursorLock();
    if (got == *want) return true;
    std::string name;
    FieldTraits<CursorLockMode>::Format(got, name);
    error = "expected cursor \"" + w[1] + "\", got \"" + name + "\"";
    return false;
}

} // namespace

void RegisterTouchCommands() {
    ScenarioRunner::RegisterCommand("touch", TouchCommand);
    ScenarioRunner::RegisterCommand("expect-touch", ExpectTouch);
    ScenarioRunner::RegisterCommand("expect-cursor", ExpectCursor);
}

} // namespace sneak
