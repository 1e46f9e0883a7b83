// A patrolling house owner over ten simulated minutes: the cost of a frame and the
// sight rays he casts per second, over the first and the last minute. Neither may grow
// with the length of the level.

#include "game/GameTypes.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

Minute first, last;
bool ran = false;

// Runs one whole patrol; returns false (with a message) when the level does not start.
bool RunPatrol(Minute& firstMinute, Minute& lastMinute) {
    DataErrors errors;
    EngineOptions options;
    options.assetDir = SNEAK_SOURCE_ASSETS;
    std::unique_ptr<Engine> engine = Engine::Create(options, errors);
    if (!engine ||
        !engine->Scenes().LoadFileNow(SNEAK_TEST_FIXTURES "/owner_patrol.scene.json", errors)) {
        std::fprintf(stderr, "bench_owner: %s\n",
                     errors.empty() ? "no engine" : errors[0].Message().c_str());
        return false;
    }
    engine->RunFrame();
    game::GameManager* gm = game::GameManager::instance.Get();
    game::EnemyController* owner = game::EnemyController::instance.Get();
    if (!gm || !owner) {
        std::fprintf(stderr, "bench_owner: the fixture has no level controller or owner\n");
        return false;
    }
    gm->ObjectiveOKButton();

    for (int minute = 0; minute < kMinutes; ++minute) {
        Minute m;
        const uint64_t raysBefore = owner->SightRayCount();
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerMinute; ++f)
            engine->RunFrame();
        m.microseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        m.rays = owner->SightRayCount() - raysBefore;
        if (minute == 0) firstMinute = m;
        if (minute == kMinutes - 1) lastMinute = m;
    }
    return true;
}

void OwnerPatrolTenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunPatrol(first, last)) {
            state.SkipWithError("the level did not start");
            return;
        }
        ran = true;
    }
    state.counters["rays/s first"] = first.RaysPerSecond();
    state.counters["rays/s last"] = last.RaysPerSecond();
    state.counters["us/frame first"] = first.UsPerFrame();
    state.counters["us/frame last"] = last.UsPerFrame();
}
BENCHMARK(OwnerPatrolTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    game::RegisterAllTypes();
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (ran) {
        std::printf("rays/s first %.2f last %.2f\n", first.RaysPerSecond(), last.RaysPerSecond());
        std::printf("us/frame first %.2f last %.2f\n", first.UsPerFrame(), last.UsPerFrame());
    }
    benchmark::Shutdown();
    return ran ? 0 : 1;
}
