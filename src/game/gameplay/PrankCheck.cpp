/*
 * Checks the authored data of a scene's prank levels and appends an error for each problem, rather
 * than stopping at the first. It looks up the manager, tasks, owner and player, bakes a navigation
 * mesh, then tests each level in turn: parts, target count, owner speed, hiding door, patrol,
 * floors and finally the walks. Later tests skip a missing item or target without a word, because
 * an earlier one has reported it. JsonPaths turns a scene object into the place in the file that
 * an error points at.
 */
#include "game/gameplay/PrankCheck.hpp"

#include "game/ai/DoorController.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/LevelParts.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshSource.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/SceneManager.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

namespace sneak::game {

namespace {

// Searches the roots in scene order and returns the first match, or null when no root holds one.
// The scene keeps ownership of the result.
template <class T>
T* FindIn(const Scene& scene) {
    for (const auto& root : scene.roots)
        if (T* t = root->GetComponentInChildren<T>(true)) return t;
    return nullptr;
}

// The enum value is the array index, so the name table must have an entry for each kind, in enum
// order.
const char* KindName(InteractableObjects::ObjectType kind) {
    return EnumNames<InteractableObjects::ObjectType>::names[size_t(kind)];
}

// The nearest point of the mesh, by the walk from `from`, within arm's reach of `o`;
// none when no such point can be walked to.
std::optional<Vec3> StandPoint(const NavMesh& mesh, Vec3 from, const SceneObject& o, float reach,
                               float& walk) {
    Vec3 at = o.Position();
    NavPath path;
    std::optional<Vec3> best;
    walk = 0;
    // Probes rings half a unit apart: one probe at the centre, then 16 per ring. A reach of 2.5
    // gives radii 0 to 2.5, so 1 + 5 * 16 = 81 probes.
    for (float r = 0; r <= reach; r += 0.5f)
        for (int i = 0; i < (r == 0 ? 1 : 16); ++i) {
            float a = float(i) * 6.2831853f / 16;
            // The probe takes its height from the walker, not from the object, so an item on a
            // shelf is looked for at floor level below it.
            Vec3 probe{at.x + r * std::sin(a), from.y, at.z + r * std::cos(a)};
            Vec3 on;
            if (!mesh.SamplePosition(probe, 0.5f, on)) continue;
            // Sampling may shift the probe by up to 0.5, which can carry a point of the outer ring
            // out of reach, so the distance is measured again. It is horizontal only; height does
            // not count.
            if (std::hypot(on.x - at.x, on.z - at.z) > reach) continue;
            if (mesh.CalculatePath(from, on, path) != NavPathStatus::Complete) continue;
            // The walk starts at 0, which no path length is below, so the first complete path has
            // to be accepted through the empty best.
            if (!best || path.Length() < walk) {
                best = on;
                walk = path.Length();
            }
        }
    return best;
}

// Whether `p` lies over a walkable floor of the scene: the house and what the level
// design opens to the player, never beyond its walls.
bool OverAFloor(const Scene& scene, Vec3 p) {
    bool over = false;
    for (const auto& root : scene.roots) {
        std::vector<NavMeshSource*> sources;
        root->GetComponentsInChildren(sources, true);
        for (const NavMeshSource* src : sources) {
            if (src->area != NavArea::Walkable) continue;
            const SceneObject& floor = src->Object();
            const Collider* c = floor.GetComponent<Collider>();
            if (!c) continue;
            // Works in the floor's own space, so a turned floor is still tested as an upright box
            // around its collider centre.
            const Vec3 local = floor.InverseTransformPoint(p) - c->center;
            // A size of 10 along x accepts local x from -5 to 5. Height has only a lower bound,
            // the collider's centre, so a point at any height above the floor passes.
            over |= std::fabs(local.x) <= c->size.x * 0.5f &&
                    std::fabs(local.z) <= c->size.z * 0.5f && local.y >= 0;
        }
    }
    return over;
}

// The JSON path of an object (and a field of one of its components, when given) in the
// scene file, as far as the file spells it out; objects that come from a prefab end the
// walk at the deepest object the file names.
class JsonPaths {
public:
    // Parsing runs with exceptions off: a file that is missing or malformed leaves a discarded
    // document, and Of then answers with the general "/objects".
    explicit JsonPaths(const std::string& file) {
        std::ifstream in(file);
        doc_ = nlohmann::json::parse(in, nullptr, false);
    }
    std::string Of(const SceneObject& o, const char* component = nullptr,
                   const char* field = nullptr) const {
        std::vector<const SceneObject*> chain;
        // Inserting at the front turns the climb to the root into a list from root to object, the
        // order in which the file nests them.
        for (const SceneObject* p = &o; p; p = p->Parent())
            chain.insert(chain.begin(), p);
        if (doc_.is_discarded() || !doc_.contains("objects")) return "/objects";
        const nlohmann::json* list = &doc_["objects"];
        const nlohmann::json* here = nullptr;
        std::string path = "/objects";
        // Each link is matched by name among its siblings, and the first match is taken. The third
        // root's first child becomes "/objects/2/children/0"; if that child is not in the file,
        // the walk ends at "/objects/2/children".
        for (const SceneObject* link : chain) {
            const nlohmann::json* found = nullptr;
            if (list && list->is_array())
                for (size_t i = 0; i < list->size(); ++i)
                    if ((*list)[i].value("name", "") == link->Name()) {
                        found = &(*list)[i];
                        path += "/" + std::to_string(i);
                        break;
                    }
            if (!found) return path;
            here = found;
            list = here->contains("children") ? &(*here)["children"] : nullptr;
            if (link != &o) path += "/children";
        }
        // The component is found by its type name, giving for example
        // "/objects/2/components/1/time". The field is appended without looking it up, so a field
        // the file leaves at its default still gets a path. An unlisted component yields the
        // object's path.
        if (component && here && here->contains("components")) {
            const nlohmann::json& cs = (*here)["components"];
            for (size_t i = 0; i < cs.size(); ++i)
                if (cs[i].value("type", "") == component)
                    return path + "/components/" + std::to_string(i) +
                           (field ? std::string("/") + field : "");
        }
        return path;
    }

private:
    nlohmann::json doc_;
};

// The middle of a door or drawer: its collider's centre, where the hand meets it.
Vec3 HiddenAt(const SceneObject& box) {
    // The box may be only a parent of the moving part, so the object that carries the
    // DoorController is preferred. Without a collider its origin has to do.
    const SceneObject* o = &box;
    if (const DoorController* dc = box.GetComponentInChildren<DoorController>(true))
        o = &dc->Object();
    const Collider* c = o->GetComponent<Collider>();
    return c ? o->TransformPoint(c->center) : o->Position();
}

// Formats with one decimal and no unit, so the messages use it for speeds and distances as well as
// times.
std::string Seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

} // namespace

void CheckPrankLevels(const Scene& scene, DataErrors& errors) {
    GameManager* gm = FindIn<GameManager>(scene);
    // A scene without a GameManager has no prank levels to check and passes.
    if (!gm) return;
    const JsonPaths json(scene.file);
    auto failAt = [&](const std::string& path, const std::string& what) {
        errors.push_back({scene.file, path, what});
    };
    auto fail = [&](const std::string& what) { failAt("/objects", what); };
    const PerfomTasks* tasks = FindIn<PerfomTasks>(scene);
    const EnemyController* owner = FindIn<EnemyController>(scene);
    DataErrors bakeErrors; // a mesh that does not build is reported by its own check
    std::unique_ptr<NavMesh> mesh = NavMesh::Bake(scene, bakeErrors);
    Vec3 spawn;
    // The spawn point may lie up to 4 units off the mesh and is snapped onto it. When this fails,
    // only the reachability and countdown tests are dropped; the others still run.
    bool haveSpawn = mesh && gm->playerSpawnPoint &&
                     mesh->SamplePosition(gm->playerSpawnPoint->Position(), 4.0f, spawn);
    const PlayerHandler* player = gm->playerHandler.Get();
    // Half a unit is kept back from the ray's length, so a ray of 4 gives a reach of 3.5. A ray of
    // 0.5 or less would leave nothing, and 2.5 is used instead, as it is without a player.
    const float reach =
        player && player->rayCastDistance > 0.5f ? player->rayCastDistance - 0.5f : 2.5f;
    const BodyController* body = player ? player->rigidbodyFirstPersonController.Get() : nullptr;
    // Zero stands for an unknown speed and switches off every comparison that needs it.
    const float playerSpeed = body ? body->forwardSpeed : 0.0f;

    // The owner must be outrun: a chase is escaped by a head start, not by luck.
    if (owner && playerSpeed > 0 && owner->agentRunningSpeed >= playerSpeed)
        failAt(json.Of(owner->Object(), "EnemyController", "agentRunningSpeed"),
               "the house owner runs at " + Seconds(owner->agentRunningSpeed) +
                   ", not below the player's forward speed of " + Seconds(playerSpeed) +
                   ": no chase can be escaped");

    // The index also selects the owner's patrol entry below, so both lists must keep the same
    // level order.
    for (size_t n = 0; n < gm->levelsHandler.size(); ++n) {
        const LevelHandler* level = gm->levelsHandler[n].Get();
        const std::string name = "level " + std::to_string(n);
        if (!level) {
            fail(name + " has no LevelHandler");
            continue;
        }
        TaskKinds kinds = KindsFor(level->taskType);
        LevelParts parts = FindLevelParts(*level, tasks);
        // With no part there is no object to locate, so these errors point at "/objects" and name
        // the level instead.
        if (!parts.item)
            fail(name + " (@" + level->Object().Path() + ") has no " + KindName(kinds.carried) +
                 " to carry on layer " + std::to_string(kCarriedLayer));
        if (!parts.target)
            fail(name + " (@" + level->Object().Path() + ") has no " + KindName(kinds.target) +
                 " target on layer " + std::to_string(kTargetLayer));

        // Exactly one live target of the task's kind: the level's own, or the lock.
        {
            std::vector<InteractableObjects*> marks;
            level->Object().GetComponentsInChildren(marks, true);
            if (level->taskType == LevelHandler::TaskType::OpenMainDoor && tasks &&
                tasks->mainDoorLock)
                tasks->mainDoorLock->GetComponentsInChildren(marks, true);
            int count = 0;
            const SceneObject* second = nullptr;
            // Remembers the second match so that the error points at a surplus target, while the
            // count runs on for the message. Finding none raises nothing here.
            for (const InteractableObjects* m : marks)
                if (m->objectType == kinds.target && m->Object().layer == kTargetLayer)
                    if (++count == 2) second = &m->Object();
            if (second)
                failAt(json.Of(*second), name + " has " + std::to_string(count) + " " +
                                             KindName(kinds.target) +
                                             " targets; a level has exactly one");
        }

        // A level that speeds the owner up still leaves a chase to escape.
        if (level->ownerRunSpeed > 0 && playerSpeed > 0 && level->ownerRunSpeed >= playerSpeed)
            failAt(json.Of(level->Object(), "LevelHandler", "ownerRunSpeed"),
                   name + ": the house owner runs at " + Seconds(level->ownerRunSpeed) +
                       ", not below the player's forward speed of " + Seconds(playerSpeed) +
                       ": no chase can be escaped");

        // An item behind a door is taken by opening that door: it must open, and the
        // item must lie within arm's reach of it.
        if (const SceneObject* box = level->itemHiddenIn.Get()) {
            const std::string at = json.Of(level->Object(), "LevelHandler", "itemHiddenIn");
            // Distance is measured only when there is a door to measure from and an item to
            // measure to. Unlike the standing point, it includes height.
            if (!box->GetComponentInChildren<DoorController>(true))
                failAt(at, name + ": itemHiddenIn @" + box->Path() +
                               " is no door or drawer; nothing opens to show the item");
            else if (parts.item) {
                const float apart = (parts.item->Position() - HiddenAt(*box)).Length();
                if (apart > reach)
                    failAt(at, name + ": @" + parts.item->Path() + " lies " + Seconds(apart) +
                                   " from @" + box->Path() + ", out of reach behind it");
            }
        }

        // An entry that is absent and one that is empty are the same failure: the owner has
        // nowhere to walk in this level.
        if (owner &&
            (n >= owner->patrolPoints.size() || owner->patrolPoints[n].patrolPoints.empty()))
            fail(name + ": the house owner @" + owner->Object().Path() +
                 " has no patrol points for it");

        for (const SceneObject* part : {parts.item, parts.target})
            if (part && !OverAFloor(scene, part->Position()))
                failAt(json.Of(*part), name + ": @" + part->Path() +
                                           " lies outside the house, over no walkable floor");
        if (!haveSpawn) continue;
        float toItem = 0, toTarget = 0;
        std::optional<Vec3> itemStand, targetStand;
        for (const SceneObject* part : {parts.item, parts.target}) {
            if (!part) continue;
            const bool isItem = part == parts.item;
            // The walk length written to toItem is not used from this loop; the second part
            // overwrites the first, and both legs are measured afresh below.
            std::optional<Vec3> stand = StandPoint(*mesh, spawn, *part, reach, toItem);
            if (!stand)
                failAt(json.Of(*part), name + ": @" + part->Path() +
                                           " cannot be reached on foot from the spawn point");
            (isItem ? itemStand : targetStand) = stand;
        }
        // The clock leaves room for the walk: spawn to item, item to target, half again.
        if (itemStand && targetStand && playerSpeed > 0) {
            StandPoint(*mesh, spawn, *parts.item, reach, toItem);
            // The second leg starts where the player stood to take the item. Legs of 12 and 18
            // units at speed 5 take 6 s, so a countdown of 9 s passes and 8.9 s is reported.
            StandPoint(*mesh, *itemStand, *parts.target, reach, toTarget);
            const float walk = (toItem + toTarget) / playerSpeed;
            if (level->time < 1.5f * walk)
                failAt(json.Of(level->Object(), "LevelHandler", "time"),
                       name + ": a countdown of " + Seconds(level->time) +
                           " s is under 1.5 times the shortest walk spawn, item, target (" +
                           Seconds(walk) + " s at a forward speed of " + Seconds(playerSpeed) +
                           ")");
        }
    }
}

void AddPrankCheck() {
    SceneManager::AddCheckValidator("prank levels", CheckPrankLevels);
}

} // namespace sneak::game
