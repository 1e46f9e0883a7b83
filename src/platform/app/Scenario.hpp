#pragma once

#include "platform/input/Keys.hpp"
#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/FieldTraits.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/reflect/Value.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sneak {

class Engine;

// One line of a scenario script, split into words ("quoted words" stay whole).
struct ScenarioLine {
    std::string file;
    int number = 0;
    std::vector<std::string> words; // words[0] is the command
};

// What an operand names: `@path` an object, `@path:Type` a component (and its object),
// `@path:Type.field` whatever that field holds (`.field[2]` for an element of a list).
struct Operand {
    SceneObject* object = nullptr;
    Component* component = nullptr;
};

// Runs scenario scripts headless against an engine. Every command, built in or added by
// a subsystem or the game, is an entry of one table with its usage. A command returns
// false with a reason; the run stops at the first failing line and reports
// FILE:LINE: reason.
class ScenarioRunner {
public:
    using Command = std::function<bool(ScenarioRunner&, const ScenarioLine&, std::string& error)>;

    // An entry of the command table. An entry named "expect-WHAT" also answers
    // `expect WHAT ...`; either way its words start with "expect-WHAT".
    struct CommandInfo {
        std::string name;
        // One form a line, as a script writes it, each optionally followed by
        // "  # what it does": "store clear  # forget every value\nstore set KEY N".
        std::string usage;
        Command run;
    };

    // Adds (or replaces) a command for every runner. Without a usage the name stands
    // for it.
    static void RegisterCommand(std::string name, Command command);
    static void RegisterCommand(std::string name, std::string usage, Command command);
    static const CommandInfo* FindCommand(std::string_view name);
    // Every entry, in the order registered (the built-in ones first).
    static const std::vector<CommandInfo>& Commands();
    // The table as `sneakhouse run --list-commands` prints it: every form of every
    // command, one a line.
    static std::string CommandList();

    // A line may step at most an hour of frames; larger counts are script mistakes.
    static constexpr int kMaxStepFrames = 60 * 60 * 60;
    // A script file larger than this is refused; no more than this of it is read.
    static constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;

    explicit ScenarioRunner(Engine& engine) : engine_(engine) {}

    // Runs a script; false after printing the first failure to stderr.
    bool RunFile(const std::filesystem::path& file);
    // Runs script text; `file` names it in messages.
    bool RunText(const std::string& text, const std::string& file);
    const std::string& LastError() const { return lastError_; }

    Engine& GetEngine() { return engine_; }
    // The systems of the engine's world, for commands outside the app layer.
    const Services& GetServices() const;
    void Frames(int n);
    void Advance(double seconds);

    // Sets `error` to "usage: " and the forms of the line's command; returns false, so
    // commands can `return runner.Usage(line, error);`.
    bool Usage(const ScenarioLine& line, std::string& error) const;

    // --- helpers for commands --------------------------------------------------------
    // Parsers take the whole word or fail.
    static bool ParseInt(const std::string& word, int& out);
    static bool ParseNumber(const std::string& word, double& out); // decimal, finite, float range
    static bool ParseBool(const std::string& word, bool& out);     // true|false
    template <class E>
    static bool ParseEnum(const std::string& word, E& out);
    // The names of an enum as a usage writes them: "a|b|c".
    template <class E>
    static std::string EnumList(const char* separator = "|");
    // Three numbers from words[first..first+2].
    static bool ParseVec3(const ScenarioLine& line, size_t first, Vec3& out);
    // The words of `CMD @OPERAND X Y Z [TOLERANCE]` after the operand; `tolerance` keeps
    // its default when not given. False with the usage or the reason.
    bool ParseVec3Expectation(const ScenarioLine& line, Vec3& want, double& tolerance,
                              std::string& error) const;
    // The tolerance at words[index], a number ≥ 0; `out` keeps its default when the line
    // ends before. False with a reason.
    bool ParseTolerance(const ScenarioLine& line, size_t index, double& out,
                        std::string& error) const;

    // Resolves an operand or says why it cannot.
    bool Resolve(const std::string& text, Operand& out, std::string& error) const;
    // Whether an operand names something there: `exists` false for an object or
    // component that is absent (or destroyed); false with a reason for a malformed one.
    bool Exists(const std::string& text, bool& exists, std::string& error) const;
    // Resolves an operand that must name a component (`@path:Type...`).
    bool ResolveComponent(const ScenarioLine& line, const std::string& text, Operand& out,
                          std::string& error) const;
    // The T an operand names: its component, or else the first T on its object.
    template <class T>
    static T* ComponentOf(const Operand& op);
    // Resolves an operand to its T; null with "@path has no T" or why it cannot.
    template <class T>
    T* ResolveAs(const std::string& text, std::string& error) const;
    // Converts a word to the argument of an operation.
    bool ParseArg(const std::string& word, ArgKind kind, Value& out, std::string& error) const;

    // Text from a script, quoted for a message; very long text is cut.
    static std::string Quote(std::string_view text);
    // Values match when both read as numbers within a small tolerance, or as equal text;
    // otherwise `error` says `expected "A", got "B"`.
    static bool ExpectSame(const std::string& expected, const std::string& got, std::string& error);
    // `error` says `expected WHAT [x, y, z], got [x, y, z]` unless `got` lies within
    // `tolerance` of `want`.
    static bool ExpectNear(const char* what, Vec3 want, Vec3 got, double tolerance,
                           std::string& error);
    static std::string FormatVec3(Vec3 v);

    // Splits a line into words; false with a reason for an unterminated quote.
    static bool Split(const std::string& line, std::vector<std::string>& words, std::string& error);

    // The command as the script wrote it: "expect WHAT" or the entry's name.
    std::string CommandName(const ScenarioLine& line) const;

private:
    enum class Found { Yes, Missing, Bad };
    Found Lookup(const std::string& text, Operand& out, std::string& error) const;
    bool RunLine(const ScenarioLine& line, std::string& error);
    bool StoreSaving(std::string& error) const;
    bool RunExpect(const ScenarioLine& line, std::string& error);

    Engine& engine_;
    std::string lastError_;
    bool spacedExpect_ = false; // the line being run says `expect WHAT`, not `expect-WHAT`
};

template <class E>
bool ScenarioRunner::ParseEnum(const std::string& word, E& out) {
    std::optional<E> e = EnumFromName<E>(word);
    if (e) out = *e;
    return e.has_value();
}

template <class E>
std::string ScenarioRunner::EnumList(const char* separator) {
    std::string list;
    for (const char* n : EnumNames<E>::names)
        list += (list.empty() ? "" : separator) + std::string(n);
    return list;
}

template <class T>
T* ScenarioRunner::ComponentOf(const Operand& op) {
    if (op.component) return dynamic_cast<T*>(op.component);
    return op.object ? op.object->GetComponent<T>() : nullptr;
}

template <class T>
T* ScenarioRunner::ResolveAs(const std::string& text, std::string& error) const {
    Operand op;
    if (!Resolve(text, op, error)) return nullptr;
    if (T* t = ComponentOf<T>(op)) return t;
    const TypeInfo* type = TypeOf<T>();
    error = text + " has no " + (type ? type->name : std::string("such component"));
    return nullptr;
}

} // namespace sneak
