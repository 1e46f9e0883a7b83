#pragma once

#include "platform/app/Engine.hpp"
#include "platform/reflect/Value.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sneak {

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

// Runs scenario scripts headless against an engine. A command returns false with a
// reason; the run stops at the first failing line and reports FILE:LINE: reason.
class ScenarioRunner {
public:
    using Command = std::function<bool(ScenarioRunner&, const ScenarioLine&, std::string& error)>;

    // Adds a command to every runner (subsystems add their own, such as `touch`).
    static void RegisterCommand(std::string name, Command command);

    explicit ScenarioRunner(Engine& engine) : engine_(engine) {}

    // Runs a script; false after printing the first failure to stderr.
    bool RunFile(const std::filesystem::path& file);
    // Runs script text; `file` names it in messages.
    bool RunText(const std::string& text, const std::string& file);
    const std::string& LastError() const { return lastError_; }

    Engine& GetEngine() { return engine_; }
    void Frames(int n);
    void Advance(double seconds);

    // Resolves an operand or says why it cannot.
    bool Resolve(const std::string& text, Operand& out, std::string& error) const;
    // Converts a word to the argument of an operation.
    bool ParseArg(const std::string& word, ArgKind kind, Value& out, std::string& error) const;

    // Splits a line into words; false with a reason for an unterminated quote.
    static bool Split(const std::string& line, std::vector<std::string>& words, std::string& error);

private:
    bool RunLine(const ScenarioLine& line, std::string& error);
    bool RunExpect(const ScenarioLine& line, std::string& error);
    std::filesystem::path scriptDir_;
    Engine& engine_;
    std::string lastError_;
};

} // namespace sneak
