/*
 * Runs scenario scripts: it reads a script's text, splits each line into words, runs the command
 * its first word names and stops at the first failure, naming its place. RunFile loads the bytes
 * for RunText, which takes each line through Split, RunLine and StoreSaving; a line that begins
 * with `expect` goes on to RunExpect, which rewrites it for the same table. That table is one
 * static vector shared by all runners, while the last error and the spelling of the current
 * expectation belong to one runner. The other methods serve the commands: they parse words, turn
 * operands into live objects and word the messages.
 */
#include "platform/app/Scenario.hpp"
#include "platform/app/Engine.hpp"

#include "platform/app/ScenarioCommands.hpp"
#include "platform/log/Printable.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace sneak {

namespace {

// The vector is a function-local static, so it is built on the first call, and a command
// registered during static initialization elsewhere still finds it ready. Callers go through
// Entries, which sees to the built-in commands first.
std::vector<ScenarioRunner::CommandInfo>& Table() {
    static std::vector<ScenarioRunner::CommandInfo> table;
    return table;
}

// The table, with the built-in commands entered first on first use.
std::vector<ScenarioRunner::CommandInfo>& Entries() {
    static bool builtins = false;
    if (!builtins) {
        // The flag must be set before the built-ins are registered: each registration comes back
        // through RegisterCommand into Entries, and with the flag still false that would recurse
        // without end. The nested calls skip this block and get the table directly.
        builtins = true;
        RegisterBuiltinScenarioCommands();
    }
    return Table();
}

// A usage line split into its syntax and what it does.
struct UsageForm {
    std::string_view syntax;
    std::string_view help;
};

// Each form holds views into the usage text, so that text must outlive the result. "store clear  #
// forget every value\nstore set KEY N" gives two forms: "store clear" with the help "forget every
// value", and "store set KEY N" with empty help.
std::vector<UsageForm> Forms(std::string_view usage) {
    std::vector<UsageForm> forms;
    while (!usage.empty()) {
        size_t end = usage.find('\n');
        std::string_view line = usage.substr(0, end);
        // The rest of the text is taken before the line is examined, so the loop ends whatever the
        // line holds. Without a newline, end + 1 would wrap round to 0 and start over, hence the
        // explicit empty view.
        usage = end == std::string_view::npos ? std::string_view{} : usage.substr(end + 1);
        UsageForm form{line, {}};
        if (size_t hash = line.find(" #"); hash != std::string_view::npos) {
            form.syntax = line.substr(0, hash);
            form.help = line.substr(hash + 2);
            while (!form.help.empty() && form.help.front() == ' ')
                form.help.remove_prefix(1);
        }
        // The search stops at the space right before the '#', so with two spaces in front of it
        // one is still left at the end of the syntax.
        while (!form.syntax.empty() && form.syntax.back() == ' ')
            form.syntax.remove_suffix(1);
        // A blank line, or one that holds only help, yields no form.
        if (!form.syntax.empty()) forms.push_back(form);
    }
    return forms;
}

// Quoted text longer than this is cut, so a runaway line cannot flood the message.
constexpr size_t kQuoteLimit = 200;
// Nor can a whole message grow past this.
constexpr size_t kMessageLimit = 1000;

} // namespace

// --- the command table -------------------------------------------------------------

void ScenarioRunner::RegisterCommand(std::string name, Command command) {
    // A name that starts with "expect-" is shown in its spaced spelling: "expect-cursor" gets the
    // usage "expect cursor". The text is built before the name is moved into the call below.
    std::string usage = name.rfind("expect-", 0) == 0 ? "expect " + name.substr(7) : name;
    RegisterCommand(std::move(name), std::move(usage), std::move(command));
}

void ScenarioRunner::RegisterCommand(std::string name, std::string usage, Command command) {
    std::vector<CommandInfo>& table = Entries();
    for (CommandInfo& c : table)
        if (c.name == name) {
            // A replaced command keeps its name and its place in the table, so the order of the
            // listing does not change.
            c.usage = std::move(usage);
            c.run = std::move(command);
            return;
        }
    table.push_back({std::move(name), std::move(usage), std::move(command)});
}

// The pointer goes into the table's vector. Adding a command under a new name can move the
// entries, so look the command up when it is needed and don't keep the pointer across a
// registration. The search is linear and the match is exact.
const ScenarioRunner::CommandInfo* ScenarioRunner::FindCommand(std::string_view name) {
    for (const CommandInfo& c : Entries())
        if (c.name == name) return &c;
    return nullptr;
}

const std::vector<ScenarioRunner::CommandInfo>& ScenarioRunner::Commands() {
    return Entries();
}

std::string ScenarioRunner::CommandList() {
    // What a form does starts in this column, as in the README's list.
    constexpr size_t kHelpColumn = 27;
    std::string out;
    for (const CommandInfo& c : Entries())
        for (const UsageForm& f : Forms(c.usage)) {
            std::string line(f.syntax);
            if (!f.help.empty()) {
                // A syntax of up to 25 characters is padded to the help column, and a longer one
                // is followed by just two spaces. "store clear" has 11 characters and gets 16
                // spaces.
                line.append(line.size() + 2 <= kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
                line += "# ";
                line += f.help;
            }
            out += line + "\n";
        }
    return out;
}

// The stored words always start with "expect-WHAT" for an expectation, so the spelling the script
// used is known only from spacedExpect_. The 7 is the length of "expect-". The line must have at
// least one word.
std::string ScenarioRunner::CommandName(const ScenarioLine& line) const {
    const std::string& name = line.words[0];
    if (spacedExpect_ && name.rfind("expect-", 0) == 0) return "expect " + name.substr(7);
    return name;
}

bool ScenarioRunner::Usage(const ScenarioLine& line, std::string& error) const {
    const CommandInfo* c = FindCommand(line.words[0]);
    std::string forms;
    // For a name that is not in the table, the word itself stands in as the only form, so the
    // message is never left empty by a failed lookup.
    for (const UsageForm& f : Forms(c ? std::string_view(c->usage) : line.words[0])) {
        std::string syntax(f.syntax);
        // Shown the way the script wrote it: `expect-cursor ...` or `expect cursor ...`.
        if (!spacedExpect_ && syntax.rfind("expect ", 0) == 0 &&
            line.words[0].rfind("expect-", 0) == 0)
            syntax[6] = '-';
        forms += (forms.empty() ? "" : " | ") + syntax;
    }
    // Several forms are joined by " | ", as in "usage: store clear | store set KEY N".
    error = "usage: " + forms;
    return false;
}

// --- running -----------------------------------------------------------------------

bool ScenarioRunner::Split(const std::string& line, std::vector<std::string>& words,
                           std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as a blank, so scripts saved with Windows line ends split the
        // same way.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A '#' starts a comment only where a word could start. In `a#b` it is part of the word,
        // and inside quotes it is plain text.
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            // A word is kept even when the quotes hold nothing, so `""` passes an empty argument.
            // Text right after the closing quote starts a new word: `"a"b` gives a and b.
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash that ends the line has nothing to escape and is taken as itself; the
                // quote is then still open and the line is refused.
                if (d == '\\' && i < line.size()) {
                    // \n and \xHH spell bytes a line cannot hold; any other escaped
                    // character stands for itself.
                    auto hex = [&](size_t at) {
                        return at < line.size() && std::isxdigit((unsigned char)line[at]);
                    };
                    if (line[i] == 'n') {
                        word += '\n';
                        ++i;
                    } else if (line[i] == 'x' && hex(i + 1) && hex(i + 2)) {
                        // `\x41` becomes the single byte 65, 'A'. With fewer than two hex digits
                        // the branch is not taken and the x stands for itself, so `\x4` gives
                        // "x4".
                        word += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                        // This skips the x and its two digits; the backslash was already passed
                        // when d was read.
                        i += 3;
                    } else {
                        word += line[i++];
                    }
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            // Outside quotes only blanks end a word, so a quote or backslash in the middle of one
            // is kept as it is.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

const Services& ScenarioRunner::GetServices() const {
    return engine_.GetWorld().GetServices();
}

// Runs the frames one after another before it returns; zero or a negative count runs none. Unlike
// the commands, it sets no upper limit itself.
void ScenarioRunner::Frames(int n) {
    for (int i = 0; i < n; ++i)
        engine_.RunFrame();
}

// Rounds to the nearest whole frame, so a time under half a frame steps nothing.
void ScenarioRunner::Advance(double seconds) {
    const double frames = std::round(seconds / Clock::kHeadlessDt);
    // The cap is tested while the count is still a double, because converting a value too large
    // for int is undefined. A negative or NaN count falls through both tests to 0.
    Frames(frames >= kMaxStepFrames ? kMaxStepFrames : frames > 0 ? int(frames) : 0);
}

// Failures found here name only the file, as no line has run yet. Once the text is handed on,
// RunText reports its own failures with the line number, so each failure is printed once.
bool ScenarioRunner::RunFile(const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) {
        lastError_ = Printable(file.string(), kMessageLimit) + ": " + why;
        std::fprintf(stderr, "%s\n", lastError_.c_str());
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read the scenario");
    // Read at most one byte past the limit: an endless or huge file is refused, not read.
    std::string text;
    char chunk[1 << 16];
    // The last block of a file usually comes up short and sets the stream's fail state, so the
    // loop goes by the bytes received and not by the stream. A script of exactly the limit gets
    // one more read, which finds the end; a longer one leaves the text over the limit and is
    // refused below.
    while (text.size() <= kMaxScriptBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, size_t(in.gcount()));
    // Reaching the end of the file sets the eof and fail bits but not bad, so this catches only a
    // real read error.
    if (in.bad()) return fail("cannot read the scenario");
    if (text.size() > kMaxScriptBytes)
        return fail("the scenario is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                    " MiB, the most a script may be");
    return RunText(text, file.string());
}

// Returns true when the text runs out without a failure. Success leaves the last error as it was,
// so LastError has meaning only after a false result.
bool ScenarioRunner::RunText(const std::string& text, const std::string& file) {
    // A byte-order mark some editors write is no part of the first command.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size())
                                                                  : text);
    std::string raw;
    ScenarioLine line;
    line.file = file;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number in a message matches what an
        // editor shows.
        ++line.number;
        std::string error;
        // The order matters. A line that does not split is never run, an empty one runs nothing,
        // and the store is looked at only after the line succeeded, so a command's own reason is
        // not overwritten by a store failure.
        if (!Split(raw, line.words, error) || (!line.words.empty() && !RunLine(line, error)) ||
            !StoreSaving(error)) {
            lastError_ =
                Printable(file + ":" + std::to_string(line.number) + ": " + error, kMessageLimit);
            std::fprintf(stderr, "%s\n", lastError_.c_str());
            return false;
        }
        // Between lines the script stands on the frame thread: ads answers due now are
        // delivered before the next line looks.
        engine_.Ads().Pump();
    }
    return true;
}

// A write the store could not complete stops the script where it happened: progress
// that cannot be saved is never passed over.
bool ScenarioRunner::StoreSaving(std::string& error) const {
    const std::string& failure = engine_.GetStore().WriteFailure();
    if (failure.empty()) return true;
    error = "progress cannot be saved: " + failure;
    return false;
}

bool ScenarioRunner::RunLine(const ScenarioLine& line, std::string& error) {
    // Reset for each line, or a line written `expect-log ...` after one written `expect log ...`
    // would have its messages spelled the wrong way.
    spacedExpect_ = false;
    const std::string& name = line.words[0];
    if (name == "expect") return RunExpect(line, error);
    const CommandInfo* command = FindCommand(name);
    if (!command) {
        error = "unknown command " + Quote(name) + " (sneakhouse run --list-commands lists them)";
        return false;
    }
    return command->run(*this, line, error);
}

// `expect WHAT ARGS` runs the entry "expect-WHAT" on the words "expect-WHAT ARGS".
bool ScenarioRunner::RunExpect(const ScenarioLine& line, std::string& error) {
    const std::vector<std::string>& w = line.words;
    if (w.size() < 2) {
        error = "usage: expect WHAT ...";
        return false;
    }
    const CommandInfo* command = FindCommand("expect-" + w[1]);
    if (!command) {
        // The message lists the known expectations without their prefix, as they would follow
        // `expect`.
        std::string names;
        for (const CommandInfo& c : Entries())
            if (c.name.rfind("expect-", 0) == 0)
                names += (names.empty() ? "" : ", ") + c.name.substr(7);
        error = "unknown expectation " + Quote(w[1]) + " (" + names +
                "; sneakhouse run --list-commands shows their usage)";
        return false;
    }
    ScenarioLine shifted = line;
    // The words {expect, log, info, X} become {expect-log, info, X}. A command thus finds its
    // arguments at the same indexes in both spellings and needs no case for either.
    shifted.words.erase(shifted.words.begin());
    shifted.words[0] = command->name;
    // Must be set before the command runs, because CommandName and Usage read it while the command
    // builds its error.
    spacedExpect_ = true;
    return command->run(*this, shifted, error);
}

// --- parsers -----------------------------------------------------------------------

bool ScenarioRunner::ParseInt(const std::string& word, int& out) {
    auto res = std::from_chars(word.data(), word.data() + word.size(), out);
    // Checking that the parse reached the end refuses "12abc" and "2.0"; an empty word or a value
    // beyond int fails through the error code. After a false result `out` may still have been
    // written, as with the 12 of "12abc".
    return res.ec == std::errc() && res.ptr == word.data() + word.size();
}

// One rule for every number a script or command line gives: decimal only (no hex, no
// "inf" or "nan", no leading space or sign but "-"), finite, and within what the game's
// fields (floats) hold, so no value turns into infinity or NaN on its way in.
bool ScenarioRunner::ParseNumber(const std::string& word, double& out) {
    double v = 0;
    auto res =
        std::from_chars(word.data(), word.data() + word.size(), v, std::chars_format::general);
    // from_chars itself accepts "inf" and "nan", hence the check for finite values. "1e39" is a
    // valid double but larger than any float, so the last test refuses it.
    if (res.ec != std::errc() || res.ptr != word.data() + word.size() || !std::isfinite(v) ||
        std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    out = v;
    return true;
}

bool ScenarioRunner::ParseBool(const std::string& word, bool& out) {
    // The comma expression assigns and then returns true. Only these two exact words count; "1" or
    // "True" fails and leaves `out` alone.
    if (word == "true") return out = true, true;
    if (word == "false") return out = false, true;
    return false;
}

bool ScenarioRunner::ParseVec3(const ScenarioLine& line, size_t first, Vec3& out) {
    const auto& w = line.words;
    double v[3];
    for (size_t i = 0; i < 3; ++i)
        if (first + i >= w.size() || !ParseNumber(w[first + i], v[i])) return false;
    // Written only after all three numbers parsed, so a failure leaves the caller's vector
    // unchanged.
    out = {float(v[0]), float(v[1]), float(v[2])};
    return true;
}

bool ScenarioRunner::ParseVec3Expectation(const ScenarioLine& line, Vec3& want, double& tolerance,
                                          std::string& error) const {
    const size_t n = line.words.size();
    // Word 0 is the command, word 1 the operand and words 2 to 4 the numbers, so 5 words come
    // without a tolerance and 6 with one. The operand is not looked at here; the caller resolves
    // it.
    if ((n != 5 && n != 6) || !ParseVec3(line, 2, want)) return Usage(line, error);
    return ParseTolerance(line, 5, tolerance, error);
}

bool ScenarioRunner::ParseTolerance(const ScenarioLine& line, size_t index, double& out,
                                    std::string& error) const {
    if (index >= line.words.size()) return true;
    const std::string& word = line.words[index];
    // A negative number is refused after it was stored in `out`, so callers must not use the value
    // after a false result.
    if (ParseNumber(word, out) && out >= 0) return true;
    error = CommandName(line) + ": the tolerance is a number ≥ 0, got " + Quote(word);
    return false;
}

// --- operands ----------------------------------------------------------------------

ScenarioRunner::Found ScenarioRunner::Lookup(const std::string& text, Operand& out,
                                             std::string& error) const {
    // The result tells a bad question from an absent thing: Bad for a malformed operand, an
    // unknown type or an unknown field, Missing for an object, component or target that is not
    // there. Exists depends on this difference. The operand is cleared first so nothing from an
    // earlier lookup is left in it.
    out = {};
    if (text.size() < 2 || text[0] != '@') {
        error = "expected an operand @path, @path:Type or @path:Type.field, got " + Quote(text);
        return Found::Bad;
    }
    std::string rest = text.substr(1);
    size_t colon = rest.find(':');
    std::string path = rest.substr(0, colon);
    std::string typeAndField = colon == std::string::npos ? "" : rest.substr(colon + 1);
    // "@Door:Lock.keys[2]" splits into the path Door, the type Lock and the field text keys[2].
    // Only the part after the colon is searched for a dot, so a dot in the path does no harm.
    size_t dot = typeAndField.find('.');
    std::string typeName = typeAndField.substr(0, dot);
    const TypeInfo* type = nullptr;
    if (colon != std::string::npos) {
        // The type is checked before the object is looked up, so a misspelled type is reported as
        // Bad even when the object is absent. Otherwise `expect exists ... false` would pass on a
        // typing error.
        type = Registry::Get().Find(typeName);
        if (!type) {
            error = "unknown component type " + Quote(typeName);
            return Found::Bad;
        }
    }
    SceneObject* object = engine_.GetWorld().Find(path);
    if (!object) {
        error = "no object at @" + path;
        return Found::Missing;
    }
    out.object = object;
    if (!type) return Found::Yes;

    Component* component = object->GetComponentOfType(*type);
    if (!component) {
        error = "@" + path + " has no " + typeName;
        return Found::Missing;
    }
    out.component = component;
    if (dot == std::string::npos) return Found::Yes;

    std::string fieldName = typeAndField.substr(dot + 1);
    size_t index = 0;
    if (size_t bracket = fieldName.find('['); bracket != std::string::npos) {
        int i = -1;
        // The test for the closing bracket comes first because the length below relies on it: for
        // "keys[" the subtraction would wrap. For "keys[2]" the bracket is at 4 and the size 7, so
        // one character, "2", is parsed. "keys[]" gives an empty word, which is refused.
        if (fieldName.back() != ']' ||
            !ParseInt(fieldName.substr(bracket + 1, fieldName.size() - bracket - 2), i) || i < 0) {
            error = "bad list index in " + Quote(text);
            return Found::Bad;
        }
        index = size_t(i);
        fieldName.resize(bracket);
    }
    const FieldInfo* field = type->FindField(fieldName);
    if (!field) {
        error = typeName + " has no field " + Quote(fieldName);
        return Found::Bad;
    }
    FieldTarget target = field->target(*component, index);
    // The object is taken from the component the field points to, so the operand describes the
    // target and no longer the component that holds the field. A field can also lead to an object
    // alone, and then the component stays null.
    if (target.component) target.object = &target.component->Object();
    if (!target.object) {
        out = {};
        error = text + " holds nothing";
        return Found::Missing;
    }
    out.object = target.object;
    out.component = target.component;
    return Found::Yes;
}

bool ScenarioRunner::Resolve(const std::string& text, Operand& out, std::string& error) const {
    return Lookup(text, out, error) == Found::Yes;
}

bool ScenarioRunner::Exists(const std::string& text, bool& exists, std::string& error) const {
    Operand op;
    Found found = Lookup(text, op, error);
    // An absent thing is a valid answer, so the call returns true with `exists` false, and `error`
    // then holds the reason it was not found.
    exists = found == Found::Yes;
    return found != Found::Bad;
}

bool ScenarioRunner::ResolveComponent(const ScenarioLine& line, const std::string& text,
                                      Operand& out, std::string& error) const {
    if (!Resolve(text, out, error)) return false;
    // The check is needed after a successful lookup too: a plain @path, or a field that holds an
    // object, resolves without a component.
    if (out.component) return true;
    error = CommandName(line) + " needs a component operand @path:Type";
    return false;
}

bool ScenarioRunner::ParseArg(const std::string& word, ArgKind kind, Value& out,
                              std::string& error) const {
    // A break leads to the common message at the end, which names the expected kind. Operands
    // return early instead, so that their more exact reason is kept. String accepts every word, so
    // a caller that tries several kinds has to try it last.
    switch (kind) {
    case ArgKind::None:
        out = std::monostate{};
        return true;
    case ArgKind::Bool: {
        bool b;
        if (!ParseBool(word, b)) break;
        out = b;
        return true;
    }
    case ArgKind::Int: {
        int i;
        if (!ParseInt(word, i)) break;
        out = i;
        return true;
    }
    case ArgKind::Float: {
        double d;
        if (!ParseNumber(word, d)) break;
        out = float(d);
        return true;
    }
    case ArgKind::String:
        out = word;
        return true;
    case ArgKind::Object:
    case ArgKind::Component: {
        Operand op;
        if (!Resolve(word, op, error)) return false;
        if (kind == ArgKind::Object)
            out = Ref<SceneObject>(op.object);
        else
            out = Ref<Component>(op.component);
        return true;
    }
    }
    error = "expected a " + std::string(ArgKindName(kind)) + " argument, got " + Quote(word);
    return false;
}

// --- messages ----------------------------------------------------------------------

std::string ScenarioRunner::Quote(std::string_view text) {
    if (text.size() <= kQuoteLimit) return "\"" + std::string(text) + "\"";
    size_t cut = kQuoteLimit;
    // Longer text has a byte at the cut, so the read is in range. Continuation bytes have 10 as
    // their top two bits. If a 3-byte character starts at byte 199 of a 205-byte text, the cut
    // moves from 200 to 199 and the message says 6 more bytes.
    while (cut > 0 && ((unsigned char)text[cut] >> 6) == 2) // not inside a UTF-8 character
        --cut;
    return "\"" + std::string(text.substr(0, cut)) + "\"... (" + std::to_string(text.size() - cut) +
           " more bytes)";
}

bool ScenarioRunner::ExpectSame(const std::string& expected, const std::string& got,
                                std::string& error) {
    double a, b;
    if (ParseNumber(expected, a) && ParseNumber(got, b)) {
        // The margin is 0.0001 up to a magnitude of 1 and grows with the expected value beyond
        // that: expecting 2000 allows 0.2. It lets a float that was printed and read back still
        // match. When either side is not a number, the texts must be identical.
        if (std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(a))) return true;
    } else if (expected == got) {
        return true;
    }
    error = "expected " + Quote(expected) + ", got " + Quote(got);
    return false;
}

std::string ScenarioRunner::FormatVec3(Vec3 v) {
    return "[" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + "]";
}

bool ScenarioRunner::ExpectNear(const char* what, Vec3 want, Vec3 got, double tolerance,
                                std::string& error) {
    // A NaN distance fails this comparison, so a broken position is reported and does not pass.
    if (Distance(got, want) <= tolerance) return true;
    error = std::string("expected ") + what + " " + FormatVec3(want) + ", got " + FormatVec3(got);
    return false;
}

} // namespace sneak
