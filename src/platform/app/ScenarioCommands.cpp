/*
 * Implements the built-in scenario commands: those that drive the engine, such as loading,
 * stepping, clicking and writing fields, and the expectations that compare its state with the
 * script. Each is a free function that checks its word count, resolves operands through the
 * runner, acts or compares, and returns false with a reason. RegisterBuiltinScenarioCommands at
 * the end enters them in the runner's table with their usage lines. They hold no state of their
 * own; what one line does reaches the next through the world, the store, the captured log and the
 * time scale.
 */
#include "platform/app/ScenarioCommands.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/FrontEnd.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/log/Log.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sneak {

// Gives the log levels the words that scripts use; EnumList joins them into "info|warning|error"
// for the usage lines. The specialization has to come before the first use of EnumNames<LogLevel>
// below, as the language requires.
template <>
struct EnumNames<LogLevel> {
    static constexpr std::array<const char*, 3> names = {"info", "warning", "error"};
};

namespace {

using R = ScenarioRunner;

// What `timescale` accepts: 0 holds the game; beyond this the physics steps of one
// frame would run away.
constexpr double kMaxTimeScale = Clock::kMaxTimeScale;

// Lets the true|false expectations compare and report through ExpectSame, in the same words the
// script uses.
const char* BoolName(bool b) {
    return b ? "true" : "false";
}

// --- driving ---------------------------------------------------------------------

bool StoreCommand(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Store& store = r.GetEngine().GetStore();
    // The word count is part of each match, so `store clear now` or `store set KEY` falls through
    // to the usage message. The runner checks for a failed write after the line, so nothing about
    // it is reported here.
    if (w.size() == 2 && w[1] == "clear") {
        store.DeleteAll();
        return true;
    }
    if (w.size() == 4 && w[1] == "set") {
        int value;
        if (!R::ParseInt(w[3], value)) {
            error = "store set takes a whole number, got " + R::Quote(w[3]);
            return false;
        }
        store.SetInt(w[2], value);
        return true;
    }
    return r.Usage(line, error);
}

// The false passed to LoadUntilLive marks the word as a scene name; load-file passes true with a
// path.
bool Load(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 2) return r.Usage(line, error);
    return LoadUntilLive(r.GetEngine(), w[1], false, error);
}

bool LoadFile(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 2) return r.Usage(line, error);
    std::filesystem::path path = w[1];
    // The path is tried as given first, relative to the working directory, and then beside the
    // script. With the script tests/a.txt, `load-file room.json` falls back to tests/room.json, so
    // a script and its fixtures can be moved together. An absolute path is never rewritten.
    if (!std::filesystem::exists(path) && path.is_relative())
        path = std::filesystem::path(line.file).parent_path() / w[1];
    if (!LoadUntilLive(r.GetEngine(), path.string(), true, error)) {
        error = error.substr(0, error.find('\n')); // the first; the rest are in the log
        return false;
    }
    return true;
}

bool FramesCommand(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 2) return r.Usage(line, error);
    // Parsed as long long and not int, so a count beyond int still reads as a number and is
    // refused by the range test. The starting value of -1 is refused as well, should nothing be
    // parsed.
    long long n = -1;
    auto res = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
    if (res.ec != std::errc() || res.ptr != w[1].data() + w[1].size() || n < 0 ||
        n > R::kMaxStepFrames) {
        error = "frames: N is a whole number from 0 to " + std::to_string(R::kMaxStepFrames) +
                " (an hour), got " + R::Quote(w[1]);
        return false;
    }
    // The cast cannot lose anything, since n was just checked against an int limit.
    r.Frames(int(n));
    return true;
}

bool AdvanceCommand(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 2) return r.Usage(line, error);
    // Derived from the frame limit, so `frames` and `advance` allow the same longest step in one
    // line.
    const double maxSeconds = R::kMaxStepFrames * Clock::kHeadlessDt;
    double s;
    // The small allowance accepts the limit itself when the product above comes out slightly below
    // the whole number of seconds. For the same reason the message rounds it.
    if (!R::ParseNumber(w[1], s) || s < 0 || s > maxSeconds + 1e-9) {
        error = "advance: SECONDS is a number from 0 to " + FormatFloat(std::round(maxSeconds)) +
                " (an hour), got " + R::Quote(w[1]);
        return false;
    }
    r.Advance(s);
    return true;
}

bool TimeScaleCommand(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 2) return r.Usage(line, error);
    double scale;
    if (!R::ParseNumber(w[1], scale) || scale < 0 || scale > kMaxTimeScale) {
        error = "timescale: X is a number from 0 to " + FormatFloat(kMaxTimeScale) + ", got " +
                R::Quote(w[1]);
        return false;
    }
    // The scale is not put back when the script goes on, so later lines run under it until another
    // `timescale` or the game changes it.
    Time::SetTimeScale(float(scale));
    return true;
}

// Lines captured before this no longer count for the log expectations, so a script can clear the
// log and then check just what the next steps write.
bool LogCommand(R& r, const ScenarioLine& line, std::string& error) {
    if (line.words.size() != 2 || line.words[1] != "clear") return r.Usage(line, error);
    Log::ClearCaptured();
    return true;
}

bool Click(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    if (w.size() != 2) return r.Usage(line, error);
    if (!r.Resolve(w[1], op, error)) return false;
    // An operand that names only an object is enough: ComponentOf then takes the first Button on
    // it. With a component given, that component itself must be a Button.
    Button* button = R::ComponentOf<Button>(op);
    if (!button) {
        error = w[1] + " is no button";
        return false;
    }
    // A refused click fails the line. A script that wants to check a blocked button uses `expect
    // clickable ... false` instead.
    if (!button->Click()) {
        error = w[1] + " is not clickable (inactive, disabled, not interactable or held off by "
                       "a canvas group)";
        return false;
    }
    return true;
}

// Calls a named operation on a component. Operations can share a name and differ in their
// argument, so the function first collects the candidates and then picks one by what the word can
// be read as.
bool Call(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    if (w.size() < 3 || w.size() > 4) return r.Usage(line, error);
    if (!r.ResolveComponent(line, w[1], op, error)) return false;
    const TypeInfo* type = op.component->Type();
    // A component without type information is treated as having no operations, which leads to the
    // error just below.
    std::vector<const OpInfo*> ops = type ? type->FindOps(w[2]) : std::vector<const OpInfo*>{};
    if (ops.empty()) {
        error = std::string(op.component->TypeName()) + " has no operation " + R::Quote(w[2]);
        return false;
    }
    // The overload that takes what was given: none, or the first whose argument parses
    // (int before float, so "2" picks an int overload and "2.0" a float one).
    const OpInfo* chosen = nullptr;
    // Holds the parsed argument of the chosen overload. ParseArg writes it only on success, so
    // failed attempts at other kinds leave nothing behind.
    Value arg;
    std::string argError;
    // The order decides between overloads. For "2" the int one is tried before the float one and
    // wins; "2.0" does not parse as an int and goes on to float. String comes last because it
    // accepts any word and would otherwise hide the others.
    for (ArgKind k : {ArgKind::None, ArgKind::Bool, ArgKind::Int, ArgKind::Float, ArgKind::Object,
                      ArgKind::Component, ArgKind::String}) {
        for (const OpInfo* o : ops) {
            // Once an overload is chosen the remaining rounds do nothing, so the first match
            // stands.
            if (o->arg != k || chosen) continue;
            // With three words there is no argument and only the None kind is considered; with
            // four words every kind except None is.
            if ((k == ArgKind::None) != (w.size() == 3)) continue;
            std::string e;
            if (w.size() == 4 && !r.ParseArg(w[3], k, arg, e)) {
                // Kept only for the case where nothing fits. It holds the reason of the last kind
                // tried, and is ignored when a later overload takes the word.
                argError = e;
                continue;
            }
            chosen = o;
        }
    }
    if (!chosen) {
        // Without a parse error no overload had the right shape at all, so the message says
        // whether an argument was given.
        error = argError.empty() ? "no overload of " + R::Quote(w[2]) + " takes " +
                                       (w.size() == 3 ? "no argument" : "an argument")
                                 : argError;
        return false;
    }
    chosen->Call(*op.component, arg);
    return true;
}

bool Aim(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand from, to;
    if (w.size() != 3) return r.Usage(line, error);
    // Both operands are resolved before anything turns, so a wrong target leaves the first object
    // as it was.
    if (!r.Resolve(w[1], from, error) || !r.Resolve(w[2], to, error)) return false;
    // A resolved operand always has its object set, also when it names a component or a field, so
    // no null check is needed here or in the commands below.
    from.object->LookAt(to.object->Position());
    return true;
}

bool Move(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    Vec3 at;
    // The numbers are checked before the operand, so a badly written line gets the usage message
    // even when the object is absent.
    if (w.size() != 5 || !R::ParseVec3(line, 2, at)) return r.Usage(line, error);
    if (!r.Resolve(w[1], op, error)) return false;
    op.object->SetPosition(at);
    return true;
}

// The field words[2] of the component words[1] names.
const FieldInfo* FieldOf(R& r, const ScenarioLine& line, Operand& op, std::string& error) {
    // Reads words[1] and words[2] without checking, so callers must verify the word count first.
    // Null means `error` is set; otherwise `op` holds the component that the returned field
    // belongs to.
    const auto& w = line.words;
    if (!r.ResolveComponent(line, w[1], op, error)) return nullptr;
    const FieldInfo* field = op.component->Type()->FindField(w[2]);
    if (!field) error = std::string(op.component->TypeName()) + " has no field " + R::Quote(w[2]);
    return field;
}

// A field takes the value as scene data would give it: a word that reads as JSON (a
// number, true, [1, 2, 3]) is that value, any other word a string ("@Path:Type",
// "clip:name", a name).
bool Set(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    if (w.size() != 4) return r.Usage(line, error);
    const FieldInfo* field = FieldOf(r, line, op, error);
    if (!field) return false;
    // The last argument turns exceptions off, so text that is not JSON comes back as a discarded
    // value.
    nlohmann::json value = nlohmann::json::parse(w[3], nullptr, false);
    // The word Wall is no JSON and becomes the string "Wall", while the word 5 stays a number. To
    // write the string 5, the word must carry its own quotes, in a script `"\"5\""`.
    if (value.is_discarded()) value = w[3];
    DataErrors errors;
    World& world = r.GetEngine().GetWorld();
    // The script's name goes in as the source of the data, and the lookup lets a value such as
    // "@Path:Type" find objects in the running world.
    LoadContext ctx(line.file, errors,
                    [&world](std::string_view path) { return world.Find(path); });
    ctx.SetServices(&world.GetServices()); // clips and textures are found by name
    if (op.component->WriteField(*field, value, ctx)) return true;
    // The first recorded reason is used when there is one; a write refused without a reason still
    // gets a message that shows the value.
    error =
        "set " + w[2] + ": " + (errors.empty() ? "bad value " + R::Quote(w[3]) : errors[0].reason);
    return false;
}

// --- expectations ----------------------------------------------------------------

bool ExpectActive(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    bool want;
    if (w.size() != 3 || !R::ParseBool(w[2], want)) return r.Usage(line, error);
    if (!r.Resolve(w[1], op, error)) return false;
    // Asks for the state in the hierarchy, so an object under an inactive parent counts as
    // inactive.
    return R::ExpectSame(BoolName(want), BoolName(op.object->ActiveInHierarchy()), error);
}

bool ExpectClickable(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    bool want;
    if (w.size() != 3 || !R::ParseBool(w[2], want)) return r.Usage(line, error);
    if (!r.Resolve(w[1], op, error)) return false;
    Button* b = R::ComponentOf<Button>(op);
    if (!b) {
        error = w[1] + " is no button";
        return false;
    }
    // Only asks the button and does not press it, so the check has no effect on the game.
    return R::ExpectSame(BoolName(want), BoolName(b->Clickable()), error);
}

bool ExpectEnabled(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    bool want;
    if (w.size() != 3 || !R::ParseBool(w[2], want)) return r.Usage(line, error);
    // Needs an operand with a component, as in @path:Type; a plain @path is refused here, unlike
    // in `expect active`.
    if (!r.ResolveComponent(line, w[1], op, error)) return false;
    return R::ExpectSame(BoolName(want), BoolName(op.component->Enabled()), error);
}

bool ExpectExists(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    bool want, got;
    if (w.size() != 3 || !R::ParseBool(w[2], want)) return r.Usage(line, error);
    // Takes whatever reason Exists gives. For a malformed operand it becomes the error; for an
    // absent thing it is used only if the script expected it to be there.
    std::string absent;
    // A malformed operand or unknown type fails the line whichever answer was wanted, so `false`
    // does not pass because of a misspelled type.
    if (!r.Exists(w[1], got, absent)) {
        error = absent;
        return false;
    }
    if (got == want) return true;
    // An absent object reads as "expected @Door to exist, got no object at @Door".
    error = "expected " + w[1] + (want ? " to exist, got " + absent : " not to exist, got it");
    return false;
}

// World position within a tolerance (default 0.01 units).
bool ExpectPosition(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    Vec3 want;
    double tolerance = 0.01;
    // The default above survives when the line gives no tolerance. The line is parsed before the
    // operand is resolved, so a wrong form is reported first.
    if (!r.ParseVec3Expectation(line, want, tolerance, error) || !r.Resolve(w[1], op, error))
        return false;
    return R::ExpectNear("position", want, op.object->Position(), tolerance, error);
}

// World rotation as Euler degrees, within a tolerance (default 0.1 degrees) of the
// angle between the two rotations, so equivalent angle triples match.
bool ExpectRotation(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    Vec3 want;
    double tolerance = 0.1;
    if (!r.ParseVec3Expectation(line, want, tolerance, error) || !r.Resolve(w[1], op, error))
        return false;
    Quat got = op.object->Rotation();
    // Comparing angles number by number would fail for equal rotations: 0 0 0 and 0 360 0 differ
    // as triples, but the angle between them is 0 apart from rounding.
    if (Angle(Quat::Euler(want), got) <= tolerance) return true;
    error =
        "expected rotation " + R::FormatVec3(want) + ", got " + R::FormatVec3(got.EulerAngles());
    return false;
}

bool ExpectText(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    if (w.size() != 3) return r.Usage(line, error);
    if (!r.Resolve(w[1], op, error)) return false;
    // Any component with a text field will do: labels and rich-text labels alike.
    const FieldInfo* field = nullptr;
    Component* holder = nullptr;
    // Keeps the first component that has a field named "text" and ignores the rest. The early
    // return also covers a null component, which is what a plain @path operand passes in, and a
    // component without type information.
    auto tryComponent = [&](Component* c) {
        if (field || !c || !c->Type()) return;
        if (const FieldInfo* f = c->Type()->FindField("text")) field = f, holder = c;
    };
    // The component the operand names goes first, so it wins over others on the same object. If it
    // has no text, the object's components are searched in their order.
    tryComponent(op.component);
    for (const auto& c : op.object->Components())
        tryComponent(c.get());
    if (!field) {
        error = w[1] + " has no text label";
        return false;
    }
    std::string got = field->format(*holder);
    // Compared as exact text and not through ExpectSame, so a label that reads "1.0" does not
    // match "1".
    if (got == w[2]) return true;
    error = "expected " + R::Quote(w[2]) + ", got " + R::Quote(got);
    return false;
}

bool ExpectField(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    Operand op;
    if (w.size() != 4) return r.Usage(line, error);
    const FieldInfo* field = FieldOf(r, line, op, error);
    if (!field) return false;
    // The field is compared in its text form. If both sides read as numbers they match within the
    // margin of ExpectSame, so 0.5 and 0.50 are equal; otherwise the words must be identical.
    return R::ExpectSame(w[3], field->format(*op.component), error);
}

bool ExpectStore(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    int want;
    if (w.size() != 3 || !R::ParseInt(w[2], want)) return r.Usage(line, error);
    int got = r.GetEngine().GetStore().GetInt(w[1]);
    return R::ExpectSame(std::to_string(want), std::to_string(got), error);
}

bool ExpectTimeScale(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    double want;
    if (w.size() != 2 || !R::ParseNumber(w[1], want)) return r.Usage(line, error);
    // The script's own word is passed on, so a failure quotes the number as it was written. The
    // comparison itself is between numbers.
    return R::ExpectSame(w[1], FormatFloat(Time::TimeScale()), error);
}

bool ExpectScene(R& r, const ScenarioLine& line, std::string& error) {
    if (line.words.size() != 2) return r.Usage(line, error);
    return R::ExpectSame(line.words[1], r.GetEngine().Scenes().ActiveName(), error);
}

bool ExpectSceneNot(R& r, const ScenarioLine& line, std::string& error) {
    if (line.words.size() != 2) return r.Usage(line, error);
    const std::string& active = r.GetEngine().Scenes().ActiveName();
    // Passes for whatever other scene is active, which suits a script that only needs to know a
    // scene was left.
    if (active != line.words[1]) return true;
    error = "expected a scene other than " + R::Quote(line.words[1]) + ", got " + R::Quote(active);
    return false;
}

size_t CountLines(LogLevel level, const std::string& text) {
    size_t n = 0;
    // The comparison yields 0 or 1, which is added to the count. The level must match and the text
    // must be the whole line, not a part of it.
    for (const LogEntry& e : Log::Captured())
        n += e.level == level && e.text == text;
    return n;
}

// Index of the first captured line with this text (any level), or -1.
long FirstLine(const std::string& text) {
    // Positions are counted in the log as captured now, so they are comparable only with each
    // other and only until the log is cleared or grows.
    const auto& lines = Log::Captured();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == text) return long(i);
    return -1;
}

bool ExpectLog(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    LogLevel level;
    // The three forms have 3, 5 and 4 words, so the count alone keeps them apart. A level that
    // does not parse falls through to the usage message at the end.
    if (w.size() == 3 && R::ParseEnum(w[1], level)) {
        if (Log::Contains(level, w[2])) return true;
        error = "expected log " + w[1] + " " + R::Quote(w[2]) + ", got no such line";
        return false;
    }
    if (w.size() == 5 && w[1] == "count" && R::ParseEnum(w[2], level)) {
        int want;
        // Zero is allowed and means that no such line may have been captured.
        if (!R::ParseInt(w[4], want) || want < 0) {
            error = r.CommandName(line) + " count: N is a whole number ≥ 0, got " + R::Quote(w[4]);
            return false;
        }
        size_t got = CountLines(level, w[3]);
        // The count must match exactly; more lines than expected fail as well as fewer.
        if (got == size_t(want)) return true;
        error = "expected log " + w[2] + " " + R::Quote(w[3]) + " " + w[4] + " times, got " +
                std::to_string(got);
        return false;
    }
    if (w.size() == 4 && w[1] == "order") {
        long a = FirstLine(w[2]), b = FirstLine(w[3]);
        // Both lines must exist, and only the first of each counts: in the sequence B, A, B the
        // check fails even though a B follows A. Giving the same text twice fails too, since both
        // positions are equal.
        if (a >= 0 && b >= 0 && a < b) return true;
        error = "expected log " + R::Quote(w[2]) + " before " + R::Quote(w[3]) + ", got " +
                (a < 0   ? "no " + R::Quote(w[2])
                 : b < 0 ? "no " + R::Quote(w[3])
                         : R::Quote(w[3]) + " first");
        return false;
    }
    return r.Usage(line, error);
}

bool ExpectNoLog(R& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    LogLevel level;
    if (w.size() != 3 || !R::ParseEnum(w[1], level)) return r.Usage(line, error);
    // Looks at what has been captured up to this line of the script; a message written later does
    // not undo the result.
    if (!Log::Contains(level, w[2])) return true;
    error = "expected no log " + w[1] + " " + R::Quote(w[2]) + ", got it";
    return false;
}

} // namespace

// Called by the table's Entries on its first use, before other commands are added, so the
// built-ins head the list and a later registration under the same name replaces one. The order of
// the calls here is the order in which the commands are listed.
void RegisterBuiltinScenarioCommands() {
    // The levels and the frame limit are put into the usage text from the code's own values, so
    // the help follows when either changes.
    const std::string levels = R::EnumList<LogLevel>();
    const std::string frames = std::to_string(R::kMaxStepFrames);
    // The newline separates two forms of one command. Usage joins them in its message and
    // CommandList prints them on lines of their own.
    R::RegisterCommand("store",
                       "store clear  # forget every stored value\n"
                       "store set KEY N",
                       StoreCommand);
    R::RegisterCommand(
        "load",
        "load SCENE  # by name from the scene list; steps until it is live and has had its first "
        "frame",
        Load);
    R::RegisterCommand("load-file", "load-file PATH  # a scene file outside the list (fixtures)",
                       LoadFile);
    R::RegisterCommand("frames",
                       "frames N  # step N frames of 1/60 s (at most " + frames + ", an hour)",
                       FramesCommand);
    R::RegisterCommand("advance", "advance SECONDS  # step frames for that long (at most 3600)",
                       AdvanceCommand);
    R::RegisterCommand("timescale",
                       "timescale X  # set the time scale, 0 to 100 (0 holds the game)",
                       TimeScaleCommand);
    R::RegisterCommand("log", "log clear  # forget the captured log", LogCommand);
    R::RegisterCommand(
        "click",
        "click @OPERAND  # a button's click, as the pointer would (fails if not clickable)", Click);
    R::RegisterCommand("call",
                       "call @path:Type OP [ARG]  # an operation by name; the argument picks the "
                       "overload",
                       Call);
    R::RegisterCommand("aim", "aim @FROM @TARGET  # turn FROM to look at TARGET", Aim);
    R::RegisterCommand("move", "move @OBJECT X Y Z  # place an object (world position)", Move);
    R::RegisterCommand("set", "set @path:Type FIELD VALUE  # write a field as scene data would",
                       Set);

    // Expectations are entered under "expect-WHAT", the name that RunExpect builds, while their
    // usage is written with a space. Usage relies on that text starting with "expect " when it
    // puts the hyphen back for a script that wrote one.
    R::RegisterCommand("expect-active", "expect active @OPERAND true|false", ExpectActive);
    R::RegisterCommand("expect-clickable", "expect clickable @OPERAND true|false", ExpectClickable);
    R::RegisterCommand("expect-enabled", "expect enabled @path:Type true|false", ExpectEnabled);
    R::RegisterCommand("expect-exists",
                       "expect exists @OPERAND true|false  # false once destroyed or never there",
                       ExpectExists);
    R::RegisterCommand("expect-text", "expect text @OPERAND \"TEXT\"", ExpectText);
    R::RegisterCommand("expect-field", "expect field @path:Type FIELD VALUE", ExpectField);
    R::RegisterCommand(
        "expect-position",
        "expect position @OBJECT X Y Z [TOLERANCE]  # world position; TOLERANCE 0.01 if not given",
        ExpectPosition);
    R::RegisterCommand(
        "expect-rotation",
        "expect rotation @OBJECT X Y Z [TOLERANCE]  # world Euler degrees; TOLERANCE 0.1 "
        "if not given",
        ExpectRotation);
    R::RegisterCommand("expect-store", "expect store KEY N", ExpectStore);
    R::RegisterCommand("expect-timescale", "expect timescale X", ExpectTimeScale);
    R::RegisterCommand("expect-scene", "expect scene NAME", ExpectScene);
    R::RegisterCommand("expect-scene-not", "expect scene-not NAME", ExpectSceneNot);
    R::RegisterCommand("expect-log",
                       "expect log " + levels +
                           " \"TEXT\"  # captured since the start or the last log clear\n"
                           "expect log count " +
                           levels +
                           " \"TEXT\" N\n"
                           "expect log order \"A\" \"B\"  # the first A before the first B",
                       ExpectLog);
    R::RegisterCommand("expect-nolog", "expect nolog " + levels + " \"TEXT\"", ExpectNoLog);
}

} // namespace sneak
