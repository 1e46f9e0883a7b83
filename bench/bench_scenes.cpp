// Loading each scene of the scene list, and each test fixture scene, outside the frame
// loop: read, parse, prefabs, build and go live, as `load` and `load-file` do (ms).

#include "support/HeadlessEngine.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace sneak;

namespace {

std::unique_ptr<Engine> g_engine;

void LoadListed(benchmark::State& state, std::string name) {
    for (auto _ : state) {
        DataErrors errors;
        if (!g_engine->Scenes().LoadNow(name, errors)) {
            state.SkipWithError((errors.empty() ? name : errors[0].Message()).c_str());
            return;
        }
    }
}

void LoadFile(benchmark::State& state, std::filesystem::path file) {
    for (auto _ : state) {
        DataErrors errors;
        if (!g_engine->Scenes().LoadFileNow(file, errors)) {
            state.SkipWithError((errors.empty() ? file.string() : errors[0].Message()).c_str());
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    g_engine = MakeHeadlessEngine("bench_scenes");
    for (const std::string& name : g_engine->Scenes().List().Names())
        benchmark::RegisterBenchmark(("LoadScene/" + name).c_str(), LoadListed, name)
            ->Unit(benchmark::kMillisecond);
    std::set<std::filesystem::path> fixtures;
    for (const auto& entry : std::filesystem::directory_iterator(SNEAK_TEST_FIXTURES))
        if (entry.path().string().ends_with(".scene.json")) fixtures.insert(entry.path());
    for (const auto& file : fixtures) {
        // Fixtures broken on purpose, or made of the tests' own component types, are left out.
        DataErrors trial;
        if (!g_engine->Scenes().LoadFileNow(file, trial)) continue;
        benchmark::RegisterBenchmark(("LoadFixture/" + file.stem().stem().string()).c_str(),
                                     LoadFile, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_engine.reset();
    return 0;
}
