/*
 * Lets scenario scripts inject touches and check the state of fingers and the cursor. Each handler
 * gets a line already split into words, validates them before using them, and reports failure by
 * filling the error and returning false. Touches are written and read through the engine's Input,
 * so the finger id given to a touch command is the one a later expectation looks up.
 * RegisterTouchCommands ties the handlers to their command names and has to run before a script
 * uses them.
 */
#include "platform/app/TouchCommands.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/input/Input.hpp"

#include <cmath>

namespace sneak {

namespace {

using R = ScenarioRunner;

bool TouchCommand(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Input& input = runner.GetEngine().GetInput();
    // Guards the reads of w[1] and w[2] below.
    if (w.size() < 3) return runner.Usage(line, error);
    const std::string& what = w[1];
    bool positioned = what == "begin" || what == "move";
    bool lifted = what == "end" || what == "cancel";
    int id = 0;
    // Begin and move need five words, end and cancel three, so "touch end 1 5 5" gets the usage
    // text. The exact count is also what makes w[3] and w[4] readable once positioned is true.
    if ((!positioned && !lifted) || w.size() != (positioned ? 5u : 3u))
        return runner.Usage(line, error);
    if (!R::ParseInt(w[2], id)) {
        error = "touch " + what + ": the finger id is a whole number, got " + R::Quote(w[2]);
        return false;
    }
    double x = 0, y = 0;
    if (positioned && (!R::ParseNumber(w[3], x) || !R::ParseNumber(w[4], y))) {
        error =
            "touch " + what + ": X and Y are numbers, got " + R::Quote(w[3]) + " " + R::Quote(w[4]);
        return false;
    }
    Vec2 to{float(x), float(y)};
    if (what == "begin") return input.BeginTouch(id, to, error);
    if (what == "move") return input.MoveTouch(id, to, error);
    if (what == "end") return input.EndTouch(id, error);
    return input.CancelTouch(id, error);
}

bool ExpectTouch(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    int id = 0;
    double x = 0, y = 0;
    if ((w.size() != 3 && w.size() != 5) || !R::ParseInt(w[1], id) ||
        (w.size() == 5 && (!R::ParseNumber(w[3], x) || !R::ParseNumber(w[4], y))))
        return runner.Usage(line, error);
    TouchPhase want{};
    // "none" stands for a finger Input does not find, so it skips the parse. The parsed value only
    // serves to reject misspellings; the comparison below is on names.
    if (w[2] != "none" && !R::ParseEnum(w[2], want)) {
        error =
            "unknown touch phase " + R::Quote(w[2]) + " (" + R::EnumList<TouchPhase>() + "|none)";
        return false;
    }
    const Touch* t = runner.GetEngine().GetInput().FindTouch(id);
    std::string got = "none";
    if (t) {
        got.clear();
        FieldTraits<TouchPhase>::Format(t->phase, got);
    }
    if (got != w[2]) {
        error = "expected touch " + w[1] + " " + R::Quote(w[2]) + ", got " + R::Quote(got);
        return false;
    }
    // A line such as "expect touch 1 none 5 5" gets here without a touch: the names match, but
    // there is no position to compare.
    if (w.size() == 5) {
        if (!t) {
            error = runner.CommandName(line) + ": a finger that is not down has no position";
            return false;
        }
        // Injected positions are narrowed to float, so exact equality with the script's doubles
        // could fail. A gap of 0.0005 passes, one of 0.002 does not.
        if (std::fabs(t->position.x - x) > 1e-3 || std::fabs(t->position.y - y) > 1e-3) {
            error = "expected touch " + w[1] + " at " + FormatFloat(x) + " " + FormatFloat(y) +
                    ", got " + FormatFloat(t->position.x) + " " + FormatFloat(t->position.y);
            return false;
        }
    }
    return true;
}

bool ExpectCursor(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    CursorLockMode want{};
    if (w.size() != 2 || !R::ParseEnum(w[1], want)) return runner.Usage(line, error);
    CursorLockMode got = runner.GetEngine().GetInput().CursorLock();
    if (got == want) return true;
    std::string name;
    FieldTraits<CursorLockMode>::Format(got, name);
    error = "expected cursor " + R::Quote(w[1]) + ", got " + R::Quote(name);
    return false;
}

} // namespace

void RegisterTouchCommands() {
    R::RegisterCommand("touch",
                       "touch begin ID X Y  # injected touches, seen from the next frame\n"
                       "touch move ID X Y\n"
                       "touch end ID\n"
                       "touch cancel ID",
                       TouchCommand);
    R::RegisterCommand("expect-touch",
                       "expect touch ID " + R::EnumList<TouchPhase>() + "|none [X Y]", ExpectTouch);
    R::RegisterCommand("expect-cursor", "expect cursor " + R::EnumList<CursorLockMode>(),
                       ExpectCursor);
}

} // namespace sneak
