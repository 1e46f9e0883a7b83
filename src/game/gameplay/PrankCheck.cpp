#include "game/gameplay/PrankCheck.hpp"

#include "game/ai/EnemyController.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/LevelParts.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/scene/SceneManager.hpp"

#include <cmath>

namespace sneak::game {

namespace {

template <class T>
T* FindIn(const Scene& scene) {
    for (const auto& root : scene.roots)
        if (T* t = root->GetComponentInChildren<T>(true)) return t;
    return nullptr;
}

const char* KindName(InteractableObjects::ObjectType kind) {
    return EnumNames<InteractableObjects::ObjectType>::names[size_t(kind)];
}

// Whether a player at the spawn point can walk to within arm's reach of `o`.
bool Reachable(const NavMesh& mesh, Vec3 spawn, const SceneObject& o, float reach) {
    Vec3 at = o.Position();
    NavPath path;
    for (float r = 0; r <= reach; r += 0.5f)
        for (int i = 0; i < (r == 0 ? 1 : 16); ++i) {
            float a = float(i) * 6.2831853f / 16;
            Vec3 probe{at.x + r * std::sin(a), spawn.y, at.z + r * std::cos(a)};
            Vec3 on;
            if (!mesh.SamplePosition(probe, 0.5f, on)) continue;
            if (std::hypot(on.x - at.x, on.z - at.z) > reach) continue;
            if (mesh.CalculatePath(spawn, on, path) == NavPathStatus::Complete) return true;
        }
    return false;
}

} // namespace

void CheckPrankLevels(const Scene& scene, DataErrors& errors) {
    GameManager* gm = FindIn<GameManager>(scene);
    if (!gm) return;
    auto fail = [&](const std::string& what) { errors.push_back({scene.file, "/objects", what}); };
    const PerfomTasks* tasks = FindIn<PerfomTasks>(scene);
    const EnemyController* owner = FindIn<EnemyController>(scene);
    DataErrors bakeErrors; // a mesh that does not build is reported by its own check
    std::unique_ptr<NavMesh> mesh = NavMesh::Bake(scene, bakeErrors);
    Vec3 spawn;
    bool haveSpawn = mesh && gm->playerSpawnPoint &&
                     mesh->SamplePosition(gm->playerSpawnPoint->Position(), 4.0f, spawn);
    const PlayerHandler* player = gm->playerHandler.Get();
    const float reach =
        player && player->rayCastDistance > 0.5f ? player->rayCastDistance - 0.5f : 2.5f;

    for (size_t n = 0; n < gm->levelsHandler.size(); ++n) {
        const LevelHandler* level = gm->levelsHandler[n].Get();
        const std::string name = "level " + std::to_string(n);
        if (!level) {
            fail(name + " has no LevelHandler");
            continue;
        }
        TaskKinds kinds = KindsFor(level->taskType);
        LevelParts parts = FindLevelParts(*level, tasks);
        if (!parts.item)
            fail(name + " (@" + level->Object().Path() + ") has no " + KindName(kinds.carried) +
                 " to carry on layer " + std::to_string(kCarriedLayer));
        if (!parts.target)
            fail(name + " (@" + level->Object().Path() + ") has no " + KindName(kinds.target) +
                 " target on layer " + std::to_string(kTargetLayer));
        if (owner &&
            (n >= owner->patrolPoints.size() || owner->patrolPoints[n].patrolPoints.empty()))
            fail(name + ": the house owner @" + owner->Object().Path() +
                 " has no patrol points for it");
        if (!haveSpawn) continue;
        for (const SceneObject* part : {parts.item, parts.target})
            if (part && !Reachable(*mesh, spawn, *part, reach))
                fail(name + ": @" + part->Path() +
                     " cannot be reached on foot from the spawn point");
    }
}

void AddPrankCheck() {
    static bool added = false;
    if (added) return;
    added = true;
    SceneManager::AddCheckValidator(CheckPrankLevels);
}

} // namespace sneak::game
