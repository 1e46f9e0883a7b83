// Frame dispatch and routine resume, each beside its floor in the same run (medians of
// three interleaved repetitions by default; routine resumes also paired sample by sample).

#include "BenchMedians.hpp"
#include "game/GameTypes.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/reflect/Registry.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstring>
#include <string>

using namespace sneak;

namespace {

constexpr int kObjects = 1000;

class Spinner : public Component {
public:
    float angle = 0;
    void OnFrame() override { angle += 0.5f; }
    static void Reflect(TypeBuilder<Spinner>&) {}
};

struct Fixture {
    std::unique_ptr<Engine> engine;
    std::vector<Component*> components;
    Fixture() {
        game::RegisterAll();
        Registry::Get().Register<Spinner>("BenchSpinner");
        Log::SetConsole(false);
        DataErrors errors;
        EngineOptions options;
        options.assetDir = SNEAK_SOURCE_ASSETS;
        engine = Engine::Create(options, errors);
        World& world = engine->GetWorld();
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = world.CreateObject("o" + std::to_string(i));
            components.push_back(o->AddComponent<Spinner>());
        }
        engine->RunFrame(); // first frames
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void FrameDispatch(benchmark::State& state) {
    World& world = Shared().engine->GetWorld();
    for (auto _ : state)
        world.CallFrames();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(FrameDispatch);

void WholeFrame(benchmark::State& state) {
    Engine& engine = *Shared().engine;
    for (auto _ : state)
        engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(WholeFrame);

// The floor: the same virtual call on the same objects, in a plain loop.
void VirtualCallFloor(benchmark::State& state) {
    std::vector<Component*>& comps = Shared().components;
    for (auto _ : state) {
        for (Component* c : comps)
            c->OnFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(VirtualCallFloor);

// --- routines --------------------------------------------------------------------------

// Each side does the same work a pass: a counter bumped, then a one-frame wait.
class Waiter : public Component {
public:
    int frames = 0;
    Routine Loop() {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    }
    static void Reflect(TypeBuilder<Waiter>&) {}
};

// The fair floor for a routine: a bare coroutine whose handle is resumed directly, with
// the same pass in an endless loop, and no clock, owner or scheduler.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareCoroutine BareLoop(int& frames) {
    for (;;) {
        ++frames;
        co_await std::suspend_always{};
    }
}

[[gnu::noinline]] void Plain(int& x) {
    ++x;
    benchmark::ClobberMemory();
}

double Median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// N routines owned by a component, each resumed once a frame by the scheduler, beside N
// bare coroutines resumed in a loop and N plain calls. A busy machine changes speed from
// one moment to the next, so the three are not timed one after another over seconds: each
// iteration times one short sample of each (about 4,000 resumes, a few microseconds of
// wall time), in a rotating order, and each side's figure is the median of its samples.
// A sample cut by the machine's other work lands in the tail, away from the median.
void RoutineResume(benchmark::State& state) {
    const int n = int(state.range(0));
    const int sweeps = std::max(1, 4000 / n);
    Clock clock;
    Scheduler scheduler(clock);
    World world(scheduler, clock);
    auto* waiter = world.CreateObject("w")->AddComponent<Waiter>();
    for (int i = 0; i < n; ++i)
        scheduler.Start(waiter->Loop(), {waiter, waiter->GetHandle()});
    int bareFrames = 0, calls = 0;
    std::vector<std::coroutine_handle<>> bare;
    for (int i = 0; i < n; ++i)
        bare.push_back(BareLoop(bareFrames).handle);

    using Steady = std::chrono::steady_clock;
    const auto sample = [&](int side) {
        const Steady::time_point start = Steady::now();
        for (int s = 0; s < sweeps; ++s) {
            if (side == 0) {
                clock.BeginFrame(Clock::kHeadlessDt);
                scheduler.Tick();
            } else if (side == 1) {
                for (std::coroutine_handle<> h : bare)
                    h.resume();
            } else {
                for (int i = 0; i < n; ++i)
                    Plain(calls);
            }
        }
        return std::chrono::duration<double, std::nano>(Steady::now() - start).count() /
               (double(sweeps) * n);
    };
    for (int warm = 0; warm < 64; ++warm)
        for (int side = 0; side < 3; ++side)
            sample(side);
    std::vector<double> ns[3];
    for (std::vector<double>& v : ns)
        v.reserve(size_t(state.max_iterations));
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int side = (first + k) % 3;
            ns[side].push_back(sample(side));
        }
        first = (first + 1) % 3;
    }
    benchmark::DoNotOptimize(bareFrames);
    benchmark::DoNotOptimize(calls);
    if (waiter->frames <= bareFrames / 2) state.SkipWithError("the routines did not run");
    for (std::coroutine_handle<> h : bare)
        h.destroy();
    const double routine = Median(ns[0]), coroutine = Median(ns[1]), plain = Median(ns[2]);
    state.counters["routine_ns"] = routine;
    state.counters["bare_ns"] = coroutine;
    state.counters["call_ns"] = plain;
    state.counters["ratio"] = routine / coroutine;
    state.SetItemsProcessed(state.iterations() * 3 * sweeps * n);
}
BENCHMARK(RoutineResume)->Arg(kObjects)->Arg(100);

} // namespace

int main(int argc, char** argv) {
    bench::InitializeWithMedians(argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // ns of processor time an item: each iteration visits kObjects components or routines.
    auto per = [&](const char* name) { return reporter.Cpu(name) / kObjects; };
    auto has = [&](const char* a, const char* b) { return reporter.Has(a) && reporter.Has(b); };
    if (has("FrameDispatch", "VirtualCallFloor"))
        std::printf("frame dispatch: %.2f ns/component, floor %.2f ns/component, ratio %.2fx\n",
                    per("FrameDispatch"), per("VirtualCallFloor"),
                    per("FrameDispatch") / per("VirtualCallFloor"));
    if (reporter.Has("WholeFrame"))
        std::printf("whole frame: %.2f ns/component (%d components)\n", per("WholeFrame"),
                    kObjects);
    for (const char* name : {"RoutineResume/1000", "RoutineResume/100"}) {
        if (!reporter.Has(name)) continue;
        const auto& c = reporter.runs.at(name).counters;
        std::printf("routine resume (%s routines): %.2f ns, bare coroutine resume %.2f ns, "
                    "ratio %.2fx; plain call %.2f ns, ratio %.2fx (medians of paired samples)\n",
                    name + std::strlen("RoutineResume/"), c.at("routine_ns"), c.at("bare_ns"),
                    c.at("ratio"), c.at("call_ns"), c.at("routine_ns") / c.at("call_ns"));
    }
    benchmark::Shutdown();
    return 0;
}
