// How a whole frame grows with the world: 1k, 10k and 100k components called every
// frame, static colliders, and rigid bodies at rest (asleep); 1k and 8k awake bodies.
// The clock advances every frame, so each frame pays its physics steps and
// synchronisation as a running game does. Reports
// µs per frame and ns per item; a flat curve is a constant ns per item.

#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/reflect/Registry.hpp"
#include "support/HeadlessEngine.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace sneak;

namespace {

class Spinner : public Component {
public:
    float angle = 0;
    void OnFrame() override { angle += 0.5f; }
    static void Reflect(TypeBuilder<Spinner>&) {}
};

// Items laid on a square grid 2 units apart, so none touches another.
Vec3 GridAt(int i, int n, float y) {
    int side = int(std::ceil(std::sqrt(double(n))));
    return {2.0f * float(i % side), y, 2.0f * float(i / side)};
}

enum class Kind { Components, StaticColliders, Bodies, AwakeBodies };

void Frames(benchmark::State& state, Kind kind) {
    const int n = int(state.range(0));
    auto engine = MakeHeadlessEngine("bench_scale");
    World& world = engine->GetWorld();
    for (int i = 0; i < n; ++i) {
        SceneObject* o = world.CreateObject("o" + std::to_string(i));
        o->SetPosition(GridAt(i, n, 0.5f));
        if (kind == Kind::Components) {
            o->AddComponent<Spinner>();
            continue;
        }
        o->AddComponent<Collider>();
        if (kind == Kind::Bodies || kind == Kind::AwakeBodies) {
            auto* body = o->AddComponent<RigidBody>();
            body->useGravity = false;
            body->angularDrag = 0;
        }
    }
    engine->RunFrame(); // creation and first frames
    // Awake bodies spin in place for ever, never touching; the others rest and fall asleep.
    if (kind == Kind::AwakeBodies)
        for (int i = 0; i < n; ++i)
            world.Find("o" + std::to_string(i))
                ->GetComponent<RigidBody>()
                ->SetAngularVelocity({0, 3, 0});
    for (auto _ : state)
        engine->RunFrame();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_item"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ScaleComponents(benchmark::State& state) {
    Frames(state, Kind::Components);
}
void ScaleStaticColliders(benchmark::State& state) {
    Frames(state, Kind::StaticColliders);
}
void ScaleBodies(benchmark::State& state) {
    Frames(state, Kind::Bodies);
}
void ScaleAwakeBodies(benchmark::State& state) {
    Frames(state, Kind::AwakeBodies);
}
BENCHMARK(ScaleComponents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleStaticColliders)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleBodies)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleAwakeBodies)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    game::RegisterAll();
    Registry::Get().Register<Spinner>("BenchScaleSpinner");
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
