// Loading each scene of the scene list, and each test fixture scene, outside the frame
// loop: read, parse, prefabs, build and go live, as `load` and `load-file` do (ms). And
// start-up through the real command: from process start to the first frame of a live
// "GamePlay" (`sneakhouse run` of a one-line `load GamePlay` script, until it exits); its
// label says whether the scene's navigation mesh came from the cache beside it or a bake.

#include "BenchMedians.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "support/HeadlessEngine.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

using namespace sneak;

namespace {

std::unique_ptr<Engine> g_engine;

// One untimed load first: a bake another benchmark pushed out of the process's kept
// meshes is start-up's cost, not a load's.
void LoadListed(benchmark::State& state, std::string name) {
    DataErrors warm;
    g_engine->Scenes().LoadNow(name, warm);
    for (auto _ : state) {
        DataErrors errors;
        if (!g_engine->Scenes().LoadNow(name, errors)) {
            state.SkipWithError((errors.empty() ? name : errors[0].Message()).c_str());
            return;
        }
    }
}

void LoadFile(benchmark::State& state, std::filesystem::path file) {
    DataErrors warm;
    g_engine->Scenes().LoadFileNow(file, warm);
    for (auto _ : state) {
        DataErrors errors;
        if (!g_engine->Scenes().LoadFileNow(file, errors)) {
            state.SkipWithError((errors.empty() ? file.string() : errors[0].Message()).c_str());
            return;
        }
    }
}

// Where a fresh load of "GamePlay" gets its navigation mesh, as the spawned command does.
const char* NavSource() {
    NavMesh::ForgetBakes();
    DataErrors errors;
    g_engine->Scenes().LoadNow("GamePlay", errors);
    const NavMesh* mesh = g_engine->Navigation().Mesh();
    return !mesh               ? "no navigation mesh"
           : mesh->FromCache() ? "navigation mesh from its cache"
                               : "navigation mesh baked (no cache of this scene data)";
}

void StartUp(benchmark::State& state) {
    namespace fs = std::filesystem;
    state.SetLabel(NavSource());
    std::string dirTemplate = (fs::temp_directory_path() / "bench_scenes_XXXXXX").string();
    if (!mkdtemp(dirTemplate.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = dirTemplate;
    const std::string script = (dir / "start.scn").string();
    const std::string out = (dir / "out.txt").string();
    std::ofstream(script) << "load GamePlay\n";
    const char* args[] = {SNEAKHOUSE_BIN,      "--store", ":memory:",     "--quiet", "--assets",
                          SNEAK_SOURCE_ASSETS, "run",     script.c_str(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, SNEAKHOUSE_BIN, &files, nullptr, const_cast<char**>(args), environ) !=
                0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sneakhouse run of \"load GamePlay\" failed; see its output");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&files);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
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
    benchmark::RegisterBenchmark("StartUp/GamePlay", StartUp)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    bench::InitializeWithMedians(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_engine.reset();
    return 0;
}
