// Frame dispatch and routine resume, each beside its floor in the same run (medians of
// three interleaved repetitions by default).

#include "BenchMedians.hpp"
#include "game/GameTypes.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/reflect/Registry.hpp"

#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdio>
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

class Waiter : public Component {
public:
    Routine Loop() {
        for (;;)
            co_await NextFrame();
    }
    static void Reflect(TypeBuilder<Waiter>&) {}
};

void RoutineResume(benchmark::State& state) {
    Clock clock;
    Scheduler scheduler(clock);
    World world(scheduler, clock);
    SceneObject* o = world.CreateObject("w");
    auto* waiter = o->AddComponent<Waiter>();
    for (int i = 0; i < kObjects; ++i)
        scheduler.Start(waiter->Loop(), {waiter, waiter->GetHandle()});
    for (auto _ : state) {
        clock.BeginFrame(Clock::kHeadlessDt);
        scheduler.Tick();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(RoutineResume);

// The fair floor for a routine: a bare coroutine whose handle is resumed directly, with
// the same one-frame wait in an endless loop, and no clock, owner or scheduler.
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

void RawCoroutineResume(benchmark::State& state) {
    int frames = 0;
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < kObjects; ++i)
        handles.push_back(BareLoop(frames).handle);
    for (auto _ : state)
        for (std::coroutine_handle<> h : handles)
            h.resume();
    benchmark::DoNotOptimize(frames);
    for (std::coroutine_handle<> h : handles)
        h.destroy();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(RawCoroutineResume);

[[gnu::noinline]] void Plain(int& x) {
    ++x;
    benchmark::ClobberMemory();
}

void FunctionCallFloor(benchmark::State& state) {
    int x = 0;
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
            Plain(x);
    benchmark::DoNotOptimize(x);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(FunctionCallFloor);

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
    if (has("RoutineResume", "RawCoroutineResume"))
        std::printf("routine resume: %.2f ns, raw coroutine resume %.2f ns, ratio %.2fx\n",
                    per("RoutineResume"), per("RawCoroutineResume"),
                    per("RoutineResume") / per("RawCoroutineResume"));
    if (has("RoutineResume", "FunctionCallFloor"))
        std::printf("routine resume: %.2f ns, plain call %.2f ns, ratio %.2fx\n",
                    per("RoutineResume"), per("FunctionCallFloor"),
                    per("RoutineResume") / per("FunctionCallFloor"));
    benchmark::Shutdown();
    return 0;
}
