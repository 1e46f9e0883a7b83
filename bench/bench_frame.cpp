// The cost of a whole frame: one frame of a level with the owner patrolling (µs, and
// the split by phase), and a frame of an empty world against the same world with 100,
// 1k and 10k static colliders, whose difference over the count is what a static
// collider costs a frame.
//
//   bench_frame [--scene=FILE.scene.json|NAME] [--level=N] [benchmark flags]
//
// The scene is a scene file, or a name of the scene list ("GamePlay") loaded with the
// stored level N (0 if not given); it defaults to the owner patrol fixture. A level with
// a level controller is started (its objective screen accepted) before the frames are
// measured, and a fixed window of ten seconds of play is timed after ten of warm-up; a
// level that ends inside it (a catch, a win) is reported as an error, not a figure.

#include "game/GameTypes.hpp"
#include "game/core/Keys.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace sneak;

namespace {

std::string g_scene = SNEAK_TEST_FIXTURES "/owner_patrol.scene.json";
int g_level = 0;
constexpr int kWarmUpFrames = 600; // ten seconds: the owner is on his round
// The measured window: a fixed ten seconds of play, so the figure is of a level being
// played and never of the calm after a catch or a win.
constexpr int kWindowFrames = 600;

// True while the level is being played (a scene without a level controller always is).
bool Playing() {
    game::GameManager* gm = game::GameManager::instance.Get();
    return !gm || !gm->isGameOver;
}

std::unique_ptr<Engine> MakeEngine() {
    DataErrors errors;
    EngineOptions options;
    options.assetDir = SNEAK_SOURCE_ASSETS;
    std::unique_ptr<Engine> engine = Engine::Create(options, errors);
    if (!engine)
        std::fprintf(stderr, "bench_frame: %s\n",
                     errors.empty() ? "no engine" : errors[0].Message().c_str());
    return engine;
}

// The scene loaded, its level started and warmed up; null with a message when it fails.
std::unique_ptr<Engine> MakeLevel() {
    std::unique_ptr<Engine> engine = MakeEngine();
    if (!engine) return nullptr;
    DataErrors errors;
    engine->GetStore().SetInt(game::Keys::SelectedLevelNumber, g_level);
    const bool loaded = std::filesystem::is_regular_file(g_scene)
                            ? engine->Scenes().LoadFileNow(g_scene, errors)
                            : engine->Scenes().LoadNow(g_scene, errors);
    if (!loaded) {
        std::fprintf(stderr, "bench_frame: %s\n",
                     errors.empty() ? "the scene did not load" : errors[0].Message().c_str());
        return nullptr;
    }
    engine->RunFrame();
    if (game::GameManager* gm = game::GameManager::instance.Get()) gm->ObjectiveOKButton();
    for (int i = 0; i < kWarmUpFrames; ++i)
        engine->RunFrame();
    return engine;
}

void LevelFrame(benchmark::State& state) {
    const bool profiled = state.range(0) != 0;
    std::unique_ptr<Engine> engine = MakeLevel();
    if (!engine) {
        state.SkipWithError("the scene did not start");
        return;
    }
    if (!Playing()) {
        state.SkipWithError("the level was over before the window");
        return;
    }
    engine->SetProfiling(profiled);
    for (auto _ : state)
        engine->RunFrame();
    if (!Playing()) {
        state.SkipWithError(
            "the level ended inside the window: the figure would mix in a finished level");
        return;
    }
    if (!profiled) return;
    // The mean split of the measured frames.
    const FrameProfile m = engine->ProfileTotals().Mean();
    state.counters["input"] = m.input;
    state.counters["clock"] = m.clock;
    state.counters["physics"] = m.physics;
    state.counters["update"] = m.update;
    state.counters["routines"] = m.routines;
    state.counters["late"] = m.late;
    state.counters["scenes"] = m.scenes;
    state.counters["total"] = m.total;
}
BENCHMARK(LevelFrame)
    ->ArgName("profiled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kWindowFrames)
    ->Unit(benchmark::kMicrosecond);

// µs a frame by static collider count, for the summary.
std::map<int, double> g_staticFrame;

void StaticColliderFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    std::unique_ptr<Engine> engine = MakeEngine();
    if (!engine) {
        state.SkipWithError("no engine");
        return;
    }
    World& world = engine->GetWorld();
    // A 100-wide grid of boxes that never move.
    for (int i = 0; i < count; ++i) {
        SceneObject* o = world.CreateObject("Box" + std::to_string(i));
        o->layer = i % 8;
        o->SetPosition({2.0f * float(i % 100), 0.5f, 2.0f * float(i / 100)});
        o->AddComponent<Collider>()->SetSize({1, 1, 1});
    }
    for (int i = 0; i < 60; ++i)
        engine->RunFrame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        engine->RunFrame();
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) g_staticFrame[count] = us / double(state.iterations());
}
BENCHMARK(StaticColliderFrame)
    ->ArgName("colliders")
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Our own flag first; the rest are Google Benchmark's.
    std::vector<char*> args;
    const std::string sceneFlag = "--scene=", levelFlag = "--level=";
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (i > 0 && a.rfind(sceneFlag, 0) == 0) {
            g_scene = a.substr(sceneFlag.size());
        } else if (i > 0 && a.rfind(levelFlag, 0) == 0) {
            char* end = nullptr;
            const long level = std::strtol(a.c_str() + levelFlag.size(), &end, 10);
            if (end == a.c_str() + levelFlag.size() || *end || level < 0 || level > 99) {
                std::fprintf(stderr, "bench_frame: --level wants a level number, got \"%s\"\n",
                             a.c_str() + levelFlag.size());
                return 2;
            }
            g_level = int(level);
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = int(args.size());
    game::RegisterAll();
    Log::SetConsole(false);
    benchmark::Initialize(&count, args.data());
    std::printf("scene %s, level %d\n", g_scene.c_str(), g_level);
    benchmark::RunSpecifiedBenchmarks();
    if (g_staticFrame.count(0) && g_staticFrame.count(10000)) {
        std::printf(
            "\nstatic colliders: frame us by count, and ns a collider over the empty frame\n");
        for (const auto& [n, us] : g_staticFrame) {
            std::printf("  %6d  %9.3f us", n, us);
            if (n) std::printf("  %7.3f ns/collider", (us - g_staticFrame[0]) * 1000.0 / n);
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
