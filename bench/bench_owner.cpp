// A patrolling house owner over ten simulated minutes: the cost of a frame and the
// sight rays he casts per second, over the first and the last minute. Neither may grow
// with the length of the level. Once on a small fixture, once in the real house at
// level 0, where every twenty seconds the player steps in front of him, is chased and
// caught, and is sent back to the spawn point as a rewarded retry would.

#include "game/GameTypes.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "support/HouseChase.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace sneak;

namespace {

constexpr int kFramesPerMinute = 60 * 60;
constexpr int kMinutes = 10;

struct Minute {
    double microseconds = 0;
    uint64_t rays = 0;
    double UsPerFrame() const { return microseconds / kFramesPerMinute; }
    double RaysPerSecond() const { return double(rays) / 60.0; }
};

Minute first, last, houseFirst, houseLast;
bool ran = false, houseRan = false;
int houseCatches = 0; // each the end of a chase: to show that they happen

// The whole ten minutes; `load` brings the scene in, `drive` runs before each frame.
// False (with a message) when the level does not start.
bool RunMinutes(const std::function<bool(Engine&, DataErrors&)>& load,
                const std::function<void(Engine&, int frame)>& drive, Minute& firstMinute,
                Minute& lastMinute) {
    DataErrors errors;
    EngineOptions options;
    options.assetDir = SNEAK_SOURCE_ASSETS;
    std::unique_ptr<Engine> engine = Engine::Create(options, errors);
    if (!engine || !load(*engine, errors)) {
        std::fprintf(stderr, "bench_owner: %s\n",
                     errors.empty() ? "no engine" : errors[0].Message().c_str());
        return false;
    }
    engine->RunFrame();
    game::GameManager* gm = game::GameManager::instance.Get();
    game::EnemyController* owner = game::EnemyController::instance.Get();
    if (!gm || !owner) {
        std::fprintf(stderr, "bench_owner: the scene has no level controller or owner\n");
        return false;
    }
    gm->ObjectiveOKButton();

    int frame = 0;
    for (int minute = 0; minute < kMinutes; ++minute) {
        Minute m;
        const uint64_t raysBefore = owner->SightRayCount();
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerMinute; ++f, ++frame) {
            drive(*engine, frame);
            engine->RunFrame();
        }
        m.microseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        m.rays = owner->SightRayCount() - raysBefore;
        if (minute == 0) firstMinute = m;
        if (minute == kMinutes - 1) lastMinute = m;
    }
    return true;
}

void Report(benchmark::State& state, const Minute& a, const Minute& b) {
    state.counters["rays/s first"] = a.RaysPerSecond();
    state.counters["rays/s last"] = b.RaysPerSecond();
    state.counters["us/frame first"] = a.UsPerFrame();
    state.counters["us/frame last"] = b.UsPerFrame();
}

void OwnerPatrolTenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        auto load = [](Engine& e, DataErrors& errors) {
            return e.Scenes().LoadFileNow(SNEAK_TEST_FIXTURES "/owner_patrol.scene.json", errors);
        };
        if (!RunMinutes(
                load, [](Engine&, int) {}, first, last)) {
            state.SkipWithError("the level did not start");
            return;
        }
        ran = true;
    }
    Report(state, first, last);
}
BENCHMARK(OwnerPatrolTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

void HouseLevel0TenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        HouseChase chase;
        auto drive = [&chase](Engine& e, int frame) { chase.Drive(e, frame); };
        if (!RunMinutes(LoadHouseLevel0, drive, houseFirst, houseLast)) {
            state.SkipWithError("the level did not start");
            return;
        }
        houseRan = true;
        houseCatches = chase.Catches();
    }
    Report(state, houseFirst, houseLast);
    state.counters["catches"] = houseCatches;
}
BENCHMARK(HouseLevel0TenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    game::RegisterAll();
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (ran) {
        std::printf("fixture: rays/s first %.2f last %.2f\n", first.RaysPerSecond(),
                    last.RaysPerSecond());
        std::printf("fixture: us/frame first %.2f last %.2f\n", first.UsPerFrame(),
                    last.UsPerFrame());
    }
    if (houseRan) {
        std::printf("house level 0: rays/s first %.2f last %.2f\n", houseFirst.RaysPerSecond(),
                    houseLast.RaysPerSecond());
        std::printf("house level 0: us/frame first %.2f last %.2f; %d catches\n",
                    houseFirst.UsPerFrame(), houseLast.UsPerFrame(), houseCatches);
    }
    benchmark::Shutdown();
    return ran || houseRan ? 0 : 1;
}
