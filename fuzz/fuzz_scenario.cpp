// A scenario script run against one headless engine that every input shares (making an
// engine per input loads every asset again and keeps the fuzzer at a few runs a second).
// Each input starts from a cleared store and log. Steps are short and bounded (frames and
// advance are clamped) and `load-file` lines are dropped, so an input can neither run for
// ever nor reach files outside the assets. A scene load costs a hundred times more than
// any other line, so only one input in kLoadEvery (chosen by its bytes, so a finding
// replays the same) may load a scene; the rest run on the scene an earlier input left.

#include "FuzzSupport.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/scene/SceneManager.hpp"

#include <cstdint>
#include <functional>
#include <sstream>

using namespace sneak;

namespace {

constexpr int kMaxFrames = 5;
constexpr size_t kLoadEvery = 16;

// The script with every step bounded.
std::string Bounded(const std::string& text, const std::string& active) {
    const bool mayLoad = std::hash<std::string>{}(text) % kLoadEvery == 0;
    std::istringstream in(text);
    std::string out, raw;
    while (std::getline(in, raw)) {
        std::vector<std::string> words;
        std::string error;
        if (ScenarioRunner::Split(raw, words, error) && !words.empty()) {
            const std::string& cmd = words[0];
            if (cmd == "load-file") raw.clear();
            // The scene an earlier input left live is used as it is: loading a house again
            // costs a hundred times more than any script line.
            if (cmd == "load" && (!mayLoad || (words.size() == 2 && words[1] == active)))
                raw.clear();
            // A recorded run of equal frames: its length kept, its count bounded.
            if (cmd == "step" && words.size() == 3) raw = "step " + words[1] + " 3";
            if ((cmd == "frames" || cmd == "advance") && words.size() == 2)
                raw = cmd + (cmd == "frames" ? " " + std::to_string(kMaxFrames) : " 0.1");
            if (cmd == "frames" && words.size() == 2 && words[1].size() == 1 &&
                words[1].find_first_not_of("0123456789") == std::string::npos)
                raw = "frames " + words[1];
        }
        out += raw;
        out += '\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Engine& engine = fuzz::SharedEngine();
    engine.GetStore().DeleteAll();
    Log::ClearCaptured();
    ScenarioRunner runner(engine);
    // A failing script must say which line and why.
    if (!runner.RunText(Bounded(text, engine.Scenes().ActiveName()), "fuzz.scn") &&
        runner.LastError().find("fuzz.scn:") != 0)
        std::abort();
    Log::ClearCaptured();
    return 0;
}
