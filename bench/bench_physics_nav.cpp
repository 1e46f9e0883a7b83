// Ray casts and path queries through the physics and navigation facades, against
// Bullet and Detour called directly on the same world and mesh in the same run.
// Prints µs of processor time per query for both and the facade's ratio over the direct
// call. The first ray of a frame is timed with nothing moved and after 40 of the 400
// boxes moved, the direct side moving the same boxes in a Bullet world of its own.

#include "BenchMedians.hpp"
#include "game/GameTypes.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshSource.hpp"
#include "platform/nav/NavNative.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsNative.hpp"
#include "platform/render/Mesh.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace sneak;

namespace {

constexpr int kBoxes = 400;
constexpr int kRays = 1024;
constexpr int kPaths = 512;
constexpr float kRayLength = 40;
const uint32_t kMask = LayerMask::Of({0, 2, 3, 5, 9, 12}).bits;

struct Ray {
    Vec3 origin, direction;
};
struct Query {
    Vec3 from, to;
};

std::unique_ptr<Engine> g_engine;
std::vector<SceneObject*> g_boxes;
std::vector<Vec3> g_home; // where each box was put
std::vector<Ray> g_rays;
std::vector<Query> g_paths;

// A 40 x 40 field of boxes of assorted sizes and layers, one per 2 x 2 cell.
void BuildBoxes(World& world, std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.3f, 1.6f), jitter(-0.3f, 0.3f);
    std::uniform_int_distribution<int> layer(0, 13);
    for (int i = 0; i < kBoxes; ++i) {
        SceneObject* o = world.CreateObject("Box" + std::to_string(i));
        o->layer = layer(rng);
        o->SetPosition({-20 + 2.0f * float(i % 20) + 1 + jitter(rng), size(rng),
                        -20 + 2.0f * float(i / 20) + 1 + jitter(rng)});
        o->SetEulerAngles({0, 90 * jitter(rng), 0});
        auto* c = o->AddComponent<Collider>();
        c->SetSize({size(rng), size(rng) * 2, size(rng)});
        g_boxes.push_back(o);
        g_home.push_back(o->Position());
    }
    std::uniform_real_distribution<float> pos(-22, 22), height(0.2f, 2.5f), dir(-1, 1);
    for (int i = 0; i < kRays; ++i) {
        Vec3 d{dir(rng), dir(rng) * 0.2f, dir(rng)};
        g_rays.push_back({{pos(rng), height(rng), pos(rng)}, d.Normalized()});
    }
}

void AddBlock(World& world, const std::string& name, Vec3 at, Vec3 size, NavArea area) {
    SceneObject* o = world.CreateObject(name);
    o->SetPosition(at);
    auto* mesh = o->AddComponent<Mesh>();
    mesh->size = size;
    o->AddComponent<NavMeshSource>()->area = area;
}

// A 40 x 30 house of twelve rooms: walls with doorways, furniture in every room.
void BuildHouse(World& world, std::mt19937& rng) {
    const float w = 40, d = 30, h = 3, t = 0.2f;
    AddBlock(world, "Floor", {0, -0.1f, 0}, {w, 0.2f, d}, NavArea::Walkable);
    AddBlock(world, "WallN", {0, h / 2, d / 2}, {w, h, t}, NavArea::Obstacle);
    AddBlock(world, "WallS", {0, h / 2, -d / 2}, {w, h, t}, NavArea::Obstacle);
    AddBlock(world, "WallE", {w / 2, h / 2, 0}, {t, h, d}, NavArea::Obstacle);
    AddBlock(world, "WallW", {-w / 2, h / 2, 0}, {t, h, d}, NavArea::Obstacle);
    int n = 0;
    // Walls across x every 10 m and across z every 10 m, each cut by a 1.6 m doorway
    // in the middle of every room side.
    for (float x : {-10.0f, 0.0f, 10.0f})
        for (float z0 : {-15.0f, -5.0f, 5.0f}) {
            float gap = z0 + 5;
            AddBlock(world, "Wx" + std::to_string(n++), {x, h / 2, (z0 + gap - 0.8f) / 2},
                     {t, h, gap - 0.8f - z0}, NavArea::Obstacle);
            AddBlock(world, "Wx" + std::to_string(n++), {x, h / 2, (gap + 0.8f + z0 + 10) / 2},
                     {t, h, z0 + 10 - gap - 0.8f}, NavArea::Obstacle);
        }
    for (float z : {-5.0f, 5.0f})
        for (float x0 : {-20.0f, -10.0f, 0.0f, 10.0f}) {
            float gap = x0 + 5;
            AddBlock(world, "Wz" + std::to_string(n++), {(x0 + gap - 0.8f) / 2, h / 2, z},
                     {gap - 0.8f - x0, h, t}, NavArea::Obstacle);
            AddBlock(world, "Wz" + std::to_string(n++), {(gap + 0.8f + x0 + 10) / 2, h / 2, z},
                     {x0 + 10 - gap - 0.8f, h, t}, NavArea::Obstacle);
        }
    std::uniform_real_distribution<float> offset(-2.5f, 2.5f), size(0.6f, 1.8f);
    for (float cx : {-15.0f, -5.0f, 5.0f, 15.0f})
        for (float cz : {-10.0f, 0.0f, 10.0f})
            for (int k = 0; k < 3; ++k)
                AddBlock(world, "Furniture" + std::to_string(n++),
                         {cx + offset(rng), 0.45f, cz + offset(rng)}, {size(rng), 0.9f, size(rng)},
                         NavArea::Obstacle);
}

void PickPathQueries(const NavMesh& mesh, std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-19.5f, 19.5f), z(-14.5f, 14.5f);
    auto onMesh = [&] {
        for (;;) {
            Vec3 p{x(rng), 0, z(rng)}, out;
            if (mesh.SamplePosition(p, 0.3f, out)) return out;
        }
    };
    while (g_paths.size() < kPaths)
        g_paths.push_back({onMesh(), onMesh()});
}

// The same query straight on Bullet: the nearest hit on the mask, as a fraction of the ray,
// and the object hit.
bool DirectRay(btCollisionWorld& world, const Ray& r, float& fraction,
               const btCollisionObject*& object) {
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * kRayLength;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = int(kMask);
    world.rayTest(from, to, cb);
    fraction = float(cb.m_closestHitFraction);
    object = cb.m_collisionObject;
    return cb.hasHit();
}

// One ray straight on Bullet whose result the compiler must keep.
bool TimedDirectRay(btCollisionWorld& world, const Ray& r) {
    float fraction = 0;
    const btCollisionObject* object = nullptr;
    const bool hit = DirectRay(world, r, fraction, object);
    benchmark::DoNotOptimize(fraction);
    benchmark::DoNotOptimize(object);
    return hit;
}

// Both sides must find the same things, or the timings compare nothing. The facade solves
// boxes, spheres and capsules exactly; Bullet's convex cast stops once it is within a
// centimetre of the surface (its squared-distance tolerance is 1e-4), so further short along
// a slanted ray, and rounds a box's edges by its margin (4 cm at most). A ray disagrees when
// the two meet different objects, or the same one with hit points over 1 cm apart across
// the surface.
struct Agreement {
    int otherObject = 0; // one hits and the other not, or they hit different boxes
    int bulletOff = 0;   // of those, where Bullet's hit point is over 1 cm off its box
    int apart = 0;       // the same box, over 1 cm apart across its surface
    int apartAtEdge = 0; // of those, where the facade's hit is within 4 cm of an edge
    double largest = 0;  // the largest gap along the ray where they agree, in metres
};

// How far a point lies outside a box collider, in metres.
float OutsideBy(const SceneObject& box, Vec3 point) {
    const Vec3 local = box.Rotation().Inverse() * (point - box.Position());
    const Vec3 half = box.GetComponent<Collider>()->size * 0.5f;
    const Vec3 inside{std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
                      std::clamp(local.z, -half.z, half.z)};
    return (local - inside).Length();
}

// Whether a point on a box collider lies within `band` of one of its edges: at least two
// of its local coordinates are that near a face.
bool NearAnEdge(const SceneObject& box, Vec3 point, float band) {
    const Vec3 local = box.Rotation().Inverse() * (point - box.Position());
    const Vec3 size = box.GetComponent<Collider>()->size;
    int near = 0;
    for (auto [c, half] :
         {std::pair{local.x, size.x / 2}, {local.y, size.y / 2}, {local.z, size.z / 2}})
        near += std::abs(c) > half - band;
    return near >= 2;
}
Agreement RayDisagreements(btCollisionWorld& world) {
    PhysicsWorld& physics = g_engine->Physics();
    Agreement a;
    for (const Ray& r : g_rays) {
        RaycastHit hit;
        bool ours = physics.Raycast(r.origin, r.direction, kRayLength, kMask, hit);
        float fraction = 0;
        const btCollisionObject* object = nullptr;
        bool direct = DirectRay(world, r, fraction, object);
        // Either world holds the boxes in the order of g_boxes.
        int index = -1;
        for (int i = 0; direct && i < world.getNumCollisionObjects(); ++i)
            if (world.getCollisionObjectArray()[i] == object) index = i;
        if (ours != direct || (ours && (index < 0 || g_boxes[size_t(index)] != hit.object))) {
            ++a.otherObject;
            if (direct && index >= 0)
                a.bulletOff += OutsideBy(*g_boxes[size_t(index)],
                                         r.origin + r.direction * (fraction * kRayLength)) > 1e-2f;
            continue;
        }
        if (!ours) continue;
        const double along = std::abs(hit.distance - fraction * kRayLength);
        if (along * std::abs(Dot(r.direction, hit.normal)) > 1.01e-2) {
            ++a.apart;
            a.apartAtEdge += NearAnEdge(*hit.object, hit.point, 0.04f);
        } else {
            a.largest = std::max(a.largest, along);
        }
    }
    return a;
}

// --- ray casts ---------------------------------------------------------------------

// kFirstOfFrame: each ray is the first of a frame, so the clock has just advanced and the
// facade brings what changed into Bullet before it casts. Nothing moves here, so that
// should cost nothing.
template <bool kFirstOfFrame>
void RayFacade(benchmark::State& state) {
    PhysicsWorld& physics = g_engine->Physics();
    Clock& clock = g_engine->GetClock();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        if constexpr (kFirstOfFrame) clock.BeginFrame(Clock::kHeadlessDt);
        const Ray& r = g_rays[i++ & (kRays - 1)];
        RaycastHit hit;
        hits += physics.Raycast(r.origin, r.direction, kRayLength, kMask, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

template <bool kFirstOfFrame>
void RayDirect(benchmark::State& state) {
    btDiscreteDynamicsWorld& world = NativeWorld(g_engine->Physics());
    Clock& clock = g_engine->GetClock();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        if constexpr (kFirstOfFrame) clock.BeginFrame(Clock::kHeadlessDt);
        hits += TimedDirectRay(world, g_rays[i++ & (kRays - 1)]);
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

// --- the first ray after moves -----------------------------------------------------

constexpr int kMoved = 40;

// The boxes again in a Bullet world of their own, for the direct side to move.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionObject>> boxes; // in the order of g_boxes
    ~RawWorld() {
        for (auto& b : boxes)
            world.removeCollisionObject(b.get());
    }
};
std::unique_ptr<RawWorld> g_raw;

// The facade's boxes copied with their shapes, poses and layer groups; the facade's
// native world holds them in the order they were made.
bool BuildRawWorld() {
    btDiscreteDynamicsWorld& native = NativeWorld(g_engine->Physics());
    if (native.getNumCollisionObjects() != kBoxes) return false;
    g_raw = std::make_unique<RawWorld>();
    for (int i = 0; i < kBoxes; ++i) {
        btCollisionObject* from = native.getCollisionObjectArray()[i];
        const btVector3& at = from->getWorldTransform().getOrigin();
        const Vec3 home = g_home[size_t(i)];
        if ((Vec3{float(at.x()), float(at.y()), float(at.z())} - home).Length() > 1e-5f)
            return false;
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(from->getCollisionShape());
        o->setWorldTransform(from->getWorldTransform());
        g_raw->world.addCollisionObject(o.get(),
                                        from->getBroadphaseHandle()->m_collisionFilterGroup, -1);
        g_raw->boxes.push_back(std::move(o));
    }
    return true;
}

// Frame f moves the f-th tenth of the boxes a few centimetres along x, one way on odd
// visits and the other on even ones, so every move is a real one.
struct Moves {
    int first;
    float dx;
};
Moves MovesOf(uint64_t frame) {
    const int groups = kBoxes / kMoved;
    return {int(frame % groups) * kMoved, (frame / groups) % 2 ? 0.05f : -0.05f};
}

void RayAfterMovesFacade(benchmark::State& state) {
    PhysicsWorld& physics = g_engine->Physics();
    Clock& clock = g_engine->GetClock();
    static uint64_t frame = 0; // across repetitions, so no move repeats the last
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        clock.BeginFrame(Clock::kHeadlessDt);
        const Moves m = MovesOf(frame++);
        for (int k = m.first; k < m.first + kMoved; ++k)
            g_boxes[size_t(k)]->SetPosition(g_home[size_t(k)] + Vec3{m.dx, 0, 0});
        const Ray& r = g_rays[i++ & (kRays - 1)];
        RaycastHit hit;
        hits += physics.Raycast(r.origin, r.direction, kRayLength, kMask, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

void RayAfterMovesDirect(benchmark::State& state) {
    btCollisionWorld& world = g_raw->world;
    Clock& clock = g_engine->GetClock();
    static uint64_t frame = 0;
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        clock.BeginFrame(Clock::kHeadlessDt);
        const Moves m = MovesOf(frame++);
        for (int k = m.first; k < m.first + kMoved; ++k) {
            btCollisionObject* o = g_raw->boxes[size_t(k)].get();
            const Vec3 at = g_home[size_t(k)] + Vec3{m.dx, 0, 0};
            o->getWorldTransform().setOrigin(btVector3(at.x, at.y, at.z));
            world.updateSingleAabb(o);
        }
        hits += TimedDirectRay(world, g_rays[i++ & (kRays - 1)]);
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

// --- path queries ------------------------------------------------------------------

void PathFacade(benchmark::State& state) {
    const NavMesh& mesh = *g_engine->Navigation().Mesh();
    NavPath path;
    size_t i = 0;
    double corners = 0;
    for (auto _ : state) {
        const Query& q = g_paths[i++ & (kPaths - 1)];
        mesh.CalculatePath(q.from, q.to, path);
        corners += double(path.corners.size());
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = corners / double(state.iterations());
}

void PathDirect(benchmark::State& state) {
    const NavMesh& mesh = *g_engine->Navigation().Mesh();
    dtNavMeshQuery& query = NativeQuery(mesh);
    const dtQueryFilter& filter = NativeFilter(mesh);
    Vec3 e = mesh.QueryExtents();
    const float ext[3] = {e.x, e.y, e.z};
    static dtPolyRef polys[512];
    static float straight[256 * 3];
    static unsigned char flags[256];
    static dtPolyRef refs[256];
    size_t i = 0;
    double corners = 0;
    for (auto _ : state) {
        const Query& q = g_paths[i++ & (kPaths - 1)];
        const float a[3] = {q.from.x, q.from.y, q.from.z}, b[3] = {q.to.x, q.to.y, q.to.z};
        float start[3], end[3];
        dtPolyRef startRef = 0, endRef = 0;
        query.findNearestPoly(a, ext, &filter, &startRef, start);
        query.findNearestPoly(b, ext, &filter, &endRef, end);
        int n = 0, nc = 0;
        query.findPath(startRef, endRef, start, end, &filter, polys, &n, 512);
        if (n > 0 && polys[n - 1] != endRef)
            query.closestPointOnPoly(polys[n - 1], b, end, nullptr);
        query.findStraightPath(start, end, polys, n, straight, flags, refs, &nc, 256, 0);
        corners += nc;
        benchmark::DoNotOptimize(straight);
    }
    state.counters["corners"] = corners / double(state.iterations());
}

BENCHMARK(RayDirect<false>)->Name("RayDirect")->Unit(benchmark::kMicrosecond);
BENCHMARK(RayFacade<false>)->Name("RayFacade")->Unit(benchmark::kMicrosecond);
BENCHMARK(RayDirect<true>)->Name("RayFirstOfFrameDirect")->Unit(benchmark::kMicrosecond);
BENCHMARK(RayFacade<true>)->Name("RayFirstOfFrameFacade")->Unit(benchmark::kMicrosecond);
BENCHMARK(RayAfterMovesDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(RayAfterMovesFacade)->Unit(benchmark::kMicrosecond);
BENCHMARK(PathDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(PathFacade)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The machine may be busy: by default, repeat each benchmark, interleave the
    // repetitions of all of them, and compare medians. Flags on the command line win.
    bench::InitializeWithMedians(argc, argv);
    game::RegisterAll();
    Log::SetConsole(false);
    DataErrors errors;
    EngineOptions options;
    options.assetDir = SNEAK_SOURCE_ASSETS;
    g_engine = Engine::Create(options, errors);
    if (!g_engine) {
        std::fprintf(stderr, "%s\n", errors.empty() ? "no engine" : errors[0].Message().c_str());
        return 1;
    }
    std::mt19937 rng(7);
    World& world = g_engine->GetWorld();
    BuildBoxes(world, rng);
    BuildHouse(world, rng);
    g_engine->Navigation().Bake(world.ActiveScene());
    const NavMesh* mesh = g_engine->Navigation().Mesh();
    if (!mesh) {
        std::fprintf(stderr, "the house mesh did not bake\n");
        return 1;
    }
    PickPathQueries(*mesh, rng);
    std::printf("%d static boxes, %d rays of %.0f m; house mesh of %d polygons, %d paths\n", kBoxes,
                kRays, double(kRayLength), mesh->PolygonCount(), kPaths);

    if (!BuildRawWorld()) {
        std::fprintf(stderr, "the boxes' own Bullet world does not match the facade's\n");
        return 1;
    }
    for (auto [what, world] : {std::pair<const char*, btCollisionWorld*>{
                                   "the facade's world", &NativeWorld(g_engine->Physics())},
                               {"its own world", &g_raw->world}}) {
        const Agreement a = RayDisagreements(*world);
        std::printf("rays where facade and Bullet in %s meet another box: %d of %d (in %d "
                    "Bullet's hit point is over 1 cm off its box); the same box over 1 cm apart: "
                    "%d (%d of them within 4 cm of an edge); largest gap "
                    "along a ray otherwise: %.2f mm\n",
                    what, a.otherObject, kRays, a.bulletOff, a.apart, a.apartAtEdge,
                    a.largest * 1e3);
    }

    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [&](const char* what, const char* direct, const char* facade) {
        if (!reporter.Has(direct) || !reporter.Has(facade)) return;
        double d = reporter.Cpu(direct) / 1e3, f = reporter.Cpu(facade) / 1e3;
        std::printf("%-34s direct %8.3f us   facade %8.3f us   ratio %.2fx\n", what, d, f, f / d);
    };
    std::printf("\n");
    line("ray cast", "RayDirect", "RayFacade");
    line("first ray", "RayFirstOfFrameDirect", "RayFirstOfFrameFacade");
    line("first ray, 40 of 400 boxes moved", "RayAfterMovesDirect", "RayAfterMovesFacade");
    line("path query", "PathDirect", "PathFacade");
    benchmark::Shutdown();
    g_raw.reset();
    g_engine.reset();
    return 0;
}
