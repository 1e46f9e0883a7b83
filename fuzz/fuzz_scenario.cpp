// A scenario script played on a stage: a headless engine kept with the scene the script
// starts from already live. A script's first `load` (a scene of the list) or `load-file`
// (a fixture, by its file name) names its stage; the stage is made with a fresh engine
// and a fresh load and then serves every input that starts there, so a house is loaded
// once per kFreshFor inputs instead of once per input. While an input runs, the game's
// own scene changes wait; a stage whose game asked for another scene is loaded again
// before its next input, and after kFreshFor inputs it gets a fresh engine. So an input
// run alone plays on the very scene it played on while fuzzing, freshly loaded: a fault
// that needs only the input and its scene replays from its file.
//
// Each input starts from a cleared store and log at time scale 1. Steps are bounded (at
// most kMaxLineFrames a line, kMaxFrames an input: a simulated second); one input in
// kTravelEvery (chosen by its bytes) keeps its later loads and lets the game change
// scenes; no line reaches a file outside the assets and the fixtures.

#include "FuzzSupport.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/scene/SceneManager.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

using namespace sneak;

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLineFrames = 5;
constexpr int kMaxFrames = 60;
constexpr size_t kTravelEvery = 256;
constexpr int kFreshFor = 500;
constexpr size_t kStages = 48;

const fs::path& FixtureDir() {
    static const fs::path dir = fs::path(SNEAK_SOURCE_ASSETS).parent_path() / "tests" / "fixtures";
    return dir;
}

// The fixture scenes a `load-file` may name, by file name.
const std::set<std::string>& Fixtures() {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(FixtureDir(), ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file(ec) && name.ends_with(".scene.json")) out.insert(name);
        }
        return out;
    }();
    return names;
}

// The line that loads what `words` names, or empty when it names nothing a fuzzer may load.
std::string LoadLine(const std::vector<std::string>& words, const SceneList& scenes) {
    if (words.size() != 2) return {};
    if (words[0] == "load" && scenes.IndexOf(words[1]) >= 0) return "load " + words[1];
    if (words[0] == "load-file") {
        const std::string name = fs::path(words[1]).filename().string();
        if (Fixtures().count(name))
            return "load-file " + ScenarioRunner::Quote((FixtureDir() / name).string());
    }
    return {};
}

struct Script {
    std::string start; // the stage's load line; empty for the stage where nothing is loaded
    std::string body;
    bool travels = false; // its later loads, and the game's own, go through
};

// The script split into its stage and its lines, every step bounded.
Script Bounded(const std::string& text, const SceneList& scenes) {
    Script script;
    script.travels = std::hash<std::string>{}(text) % kTravelEvery == 0;
    bool started = false;
    int frames = 0;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::vector<std::string> words;
        std::string error;
        if (ScenarioRunner::Split(raw, words, error) && !words.empty()) {
            const std::string& cmd = words[0];
            if (cmd == "load" || cmd == "load-file") {
                const std::string line = LoadLine(words, scenes);
                if (!started && !line.empty()) {
                    script.start = line;
                    raw.clear();
                } else if (!line.empty()) {
                    raw = script.travels ? line : "";
                } else if (cmd == "load-file") {
                    raw.clear(); // a path outside the fixtures
                }
                // A `load` of a name not in the list stays: it fails at once.
                started = true;
            }
            // Frames a line steps, held to the line's and the input's budget; a line whose
            // count does not read stays, to fail as it would.
            int cost = 0;
            int n = 0;
            double seconds = 0;
            if (cmd == "frames" && words.size() == 2 && ScenarioRunner::ParseInt(words[1], n) &&
                n > 0) {
                cost = std::min(n, kMaxLineFrames);
                raw = "frames " + std::to_string(cost);
            } else if (cmd == "advance" && words.size() == 2 &&
                       ScenarioRunner::ParseNumber(words[1], seconds) && seconds > 0) {
                cost = 6;
                raw = "advance 0.1";
            } else if (cmd == "step" && words.size() == 3 &&
                       ScenarioRunner::ParseInt(words[2], n) && n > 0) {
                // A recorded run of equal frames: its length kept, its count bounded.
                cost = std::min(n, 3);
                raw = "step " + words[1] + " " + std::to_string(cost);
            } else if (cmd == "step" && words.size() == 2) {
                cost = 1;
            }
            if (cost > 0 && frames + cost > kMaxFrames) raw.clear();
            if (!raw.empty()) frames += cost;
        }
        script.body += raw;
        script.body += '\n';
    }
    return script;
}

// An engine kept with one start scene live.
struct Stage {
    std::string start;
    Engine* engine = nullptr;
    std::string live;  // the scene the start line made live
    bool left = false; // the game asked for another scene
    int served = 0;
    std::uint64_t used = 0;
};

// Never destroyed: an engine would outlive the runtime's own statics at exit.
std::vector<Stage>& Stages() {
    static auto* stages = new std::vector<Stage>;
    return *stages;
}

void Clear(Engine& engine) {
    engine.GetStore().DeleteAll();
    engine.GetClock().SetTimeScale(1);
    Log::ClearCaptured();
}

// The start line's scene loaded again; on a fresh engine when `fresh`.
void Make(Stage& stage, bool fresh) {
    if (fresh || !stage.engine) {
        delete stage.engine;
        stage.engine = MakeHeadlessEngine("fuzz_scenario").release();
        stage.served = 0;
    }
    SceneManager& scenes = stage.engine->Scenes();
    scenes.holdLoads = false;
    scenes.DropQueued();
    if (!stage.start.empty()) {
        Clear(*stage.engine);
        ScenarioRunner runner(*stage.engine);
        runner.RunText(stage.start + "\n", "stage.scn"); // a fixture may not load: then none is
    }
    stage.live = scenes.ActiveName();
    stage.left = false;
}

Stage& StageFor(const std::string& start) {
    static std::uint64_t clock = 0;
    std::vector<Stage>& stages = Stages();
    auto it = std::find_if(stages.begin(), stages.end(),
                           [&](const Stage& s) { return s.start == start; });
    if (it == stages.end()) {
        if (stages.size() < kStages) {
            it = stages.insert(stages.end(), Stage{});
        } else {
            it = std::min_element(stages.begin(), stages.end(),
                                  [](const Stage& a, const Stage& b) { return a.used < b.used; });
        }
        it->start = start;
        Make(*it, true);
    } else if (it->served >= kFreshFor) {
        Make(*it, true);
    } else if (it->left || it->engine->Scenes().ActiveName() != it->live) {
        // The game went to another scene (a menu's button, a level's end): the start
        // scene again on the same engine, which costs no more than the load.
        Make(*it, false);
    }
    it->used = ++clock;
    ++it->served;
    return *it;
}

} // namespace

// The stages keep what inputs allocate (engines, scenes, caches) by design, so
// nearly every input has more allocations than frees and libFuzzer would scan the whole
// heap for leaks after each: that scan costs more than the input. Leaks are found by the
// tests under the sanitizers. An input runs the whole frame loop, tens of thousands of
// features, and the entropic schedule's bookkeeping for each costs twice the input.
// A flag given on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char noLeakScan[] = "-detect_leaks=0";
    static char noEntropic[] = "-entropic=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, {noLeakScan, noEntropic});
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Script script = Bounded(text, fuzz::SharedEngine().Scenes().List());
    Stage& stage = StageFor(script.start);
    Engine& engine = *stage.engine;
    Clear(engine);
    // The game's own scene changes wait, unless the input travels: following one costs
    // a load, and the stage's scene is loaded again after it anyway.
    engine.Scenes().holdLoads = !script.travels;
    ScenarioRunner runner(engine);
    // A failing script must say which line and why.
    if (!runner.RunText(script.body, "fuzz.scn") && runner.LastError().find("fuzz.scn:") != 0)
        std::abort();
    if (engine.Scenes().Busy()) {
        engine.Scenes().DropQueued();
        stage.left = true;
    }
    Log::ClearCaptured();
    return 0;
}
