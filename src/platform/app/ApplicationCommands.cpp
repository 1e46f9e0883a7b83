// The application's scenario commands: the links, quit and settings requests it saw,
// and the platform it pretends to run on.

#include "platform/app/ApplicationCommands.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/application/Application.hpp"

namespace sneak {

namespace {

// Asks only about the one link; the full list is walked just on failure, so that the message can
// show what was opened instead.
bool ExpectOpened(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() != 2) return runner.Usage(line, error);
    const Application& app = runner.GetEngine().GetApplication();
    if (app.WasOpened(w[1])) return true;
    std::string got;
    // The space goes in only once `got` has text, so the list has no leading gap, and an empty
    // `got` below stands for no links.
    for (const std::string& u : app.OpenedLinks())
        got += (got.empty() ? "" : " ") + ScenarioRunner::Quote(u);
    error = "expected opened " + ScenarioRunner::Quote(w[1]) + ", got " +
            (got.empty() ? "no link opened" : got);
    return false;
}

bool ExpectQuit(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    bool want;
    // The length is tested first so that w[1] exists when ParseBool reads it. `want` holds no
    // value until that call succeeds.
    if (w.size() != 2 || !ScenarioRunner::ParseBool(w[1], want)) return runner.Usage(line, error);
    bool got = runner.GetEngine().GetApplication().QuitRequested();
    if (got == want) return true;
    error = "expected quit " + w[1] + ", got " + (got ? "true" : "false");
    return false;
}

// Compares the exact total, not whether there was a request: after two requests `expect settings
// 1` fails.
bool ExpectSettings(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    int want;
    if (w.size() != 2 || !ScenarioRunner::ParseInt(w[1], want)) return runner.Usage(line, error);
    int got = runner.GetEngine().GetApplication().SettingsRequests();
    if (got == want) return true;
    error = "expected settings " + w[1] + ", got " + std::to_string(got);
    return false;
}

// Only the word count is checked here. SetPlatform judges the name, and its result and `error`
// become the command's own.
bool PlatformCommand(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    if (line.words.size() != 2) return runner.Usage(line, error);
    return runner.GetEngine().GetApplication().SetPlatform(line.words[1], error);
}

} // namespace

void RegisterApplicationCommands() {
    ScenarioRunner::RegisterCommand(
        "expect-opened", "expect opened \"URL\"  # links the game asked to open", ExpectOpened);
    ScenarioRunner::RegisterCommand(
        "expect-quit", "expect quit true|false  # whether the game asked to quit", ExpectQuit);
    ScenarioRunner::RegisterCommand(
        "expect-settings", "expect settings COUNT  # times the settings screen was asked for",
        ExpectSettings);
    // The names in this usage text come from the PlatformKind enum rather than from a list kept by
    // hand.
    ScenarioRunner::RegisterCommand(
        "platform", "platform " + ScenarioRunner::EnumList<PlatformKind>() + "  # as --platform",
        PlatformCommand);
}

} // namespace sneak
