// A scenario script run against a fresh headless engine. Steps are bounded (frames and
// advance are clamped) and `load-file` lines are dropped, so an input can neither run
// for ever nor reach files outside the assets.

#include "FuzzSupport.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"

#include <cstdint>
#include <sstream>

using namespace sneak;

namespace {

constexpr int kMaxFrames = 30;

// The script with every step bounded.
std::string Bounded(const std::string& text) {
    std::istringstream in(text);
    std::string out, raw;
    while (std::getline(in, raw)) {
        std::vector<std::string> words;
        std::string error;
        if (ScenarioRunner::Split(raw, words, error) && !words.empty()) {
            const std::string& cmd = words[0];
            if (cmd == "load-file") raw.clear();
            if ((cmd == "frames" || cmd == "advance") && words.size() == 2)
                raw = cmd + (cmd == "frames" ? " " + std::to_string(kMaxFrames) : " 0.5");
            if (cmd == "frames" && words.size() == 2 && words[1].size() <= 2 &&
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
    auto engine = MakeHeadlessEngine("fuzz_scenario");
    ScenarioRunner runner(*engine);
    // A failing script must say which line and why.
    if (!runner.RunText(Bounded(text), "fuzz.scn") && runner.LastError().find("fuzz.scn:") != 0)
        std::abort();
    Log::ClearCaptured();
    return 0;
}
