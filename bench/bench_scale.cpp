// How a whole frame grows with the world: 1k, 10k and 100k components called every
// frame and static colliders; 1k and 10k rigid bodies at rest (asleep), 1k and 8k awake,
// these beside the same bodies in Bullet alone.
// The clock advances every frame, so each frame pays its physics steps and
// synchronisation as a running game does. Reports
// µs per frame and ns per item (medians of three by default); a flat curve is a constant
// ns per item, and the closing lines set each size's ns per item beside the smallest's.

#include "BenchMedians.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/reflect/Registry.hpp"
#include "support/HeadlessEngine.hpp"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Frames run before the awake bodies are timed, the same at every size and in both worlds:
// the broadphase settles its trees over the first steps, and a size timed for fewer
// frames would carry more of that.
constexpr int kAwakeWarmUpFrames = 60;

void Frames(benchmark::State& state, Kind kind) {
    const int n = int(state.range(0));
    auto engine = MakeHeadlessEngine("bench_scale");
    World& world = engine->GetWorld();
    std::vector<RigidBody*> bodies;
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
            body->SetUseGravity(false);
            body->SetAngularDrag(0);
            bodies.push_back(body);
        }
    }
    engine->RunFrame(); // creation and first frames
    // Resting bodies are timed once asleep (after two seconds at rest).
    if (kind == Kind::Bodies)
        for (int i = 0; i < 150; ++i)
            engine->RunFrame();
    // Awake bodies spin in place for ever, never touching; the others rest and fall asleep.
    if (kind == Kind::AwakeBodies) {
        for (RigidBody* body : bodies)
            body->SetAngularVelocity({0, 3, 0});
        for (int i = 0; i < kAwakeWarmUpFrames; ++i)
            engine->RunFrame();
    }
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
// The floor of the awake bodies: the same boxes spinning in a Bullet world of their own,
// stepped as the engine steps (a fixed 0.02 s step against 1/60 s frames). The bodies are
// built as the engine builds one without gravity: no motion state (the pose is read from
// the body), no gyroscopic term, world gravity off.
void ScaleAwakeBodiesBullet(benchmark::State& state) {
    const int n = int(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    box.setMargin(0.04f);
    btVector3 inertia;
    box.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < n; ++i) {
        const Vec3 at = GridAt(i, n, 0.5f);
        bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, &box, inertia));
        btRigidBody& body = *bodies.back();
        body.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.setDamping(0, 0);
        body.setFlags(BT_DISABLE_WORLD_GRAVITY);
        world.addRigidBody(&body);
        body.setGravity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 3, 0));
    }
    double pending = 0;
    auto frame = [&] {
        pending += Clock::kHeadlessDt;
        while (pending + 1e-9 >= Clock::kPhysicsStep) {
            pending -= Clock::kPhysicsStep;
            world.stepSimulation(btScalar(Clock::kPhysicsStep), 0);
        }
    };
    for (int i = 0; i < kAwakeWarmUpFrames; ++i)
        frame();
    for (auto _ : state)
        frame();
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_item"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(ScaleComponents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleStaticColliders)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleBodies)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleAwakeBodies)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleAwakeBodiesBullet)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    game::RegisterAll();
    Registry::Get().Register<Spinner>("BenchScaleSpinner");
    Log::SetConsole(false);
    bench::InitializeWithMedians(argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* family : {"ScaleComponents", "ScaleStaticColliders", "ScaleBodies",
                               "ScaleAwakeBodies", "ScaleAwakeBodiesBullet"}) {
        std::vector<std::pair<long, double>> sizes; // items, ns an item
        for (const auto& [name, figures] : reporter.runs)
            if (name.rfind(std::string(family) + "/", 0) == 0 && figures.counters.count("per_item"))
                sizes.emplace_back(std::stol(name.substr(name.find('/') + 1)),
                                   figures.counters.at("per_item") * 1e9);
        if (sizes.empty()) continue;
        std::sort(sizes.begin(), sizes.end());
        std::printf("%s: ns an item", family);
        for (const auto& [items, ns] : sizes)
            std::printf("%s %.1f at %ld (%.2fx)", &items == &sizes[0].first ? "" : ",", ns, items,
                        ns / sizes[0].second);
        std::printf(", each beside the smallest\n");
    }
    benchmark::Shutdown();
    return 0;
}
