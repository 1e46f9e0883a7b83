/*
 * Bakes the navigation mesh of a scene and reports patrol points and player spawn points that lie
 * off it. ForEach finds the components, and one shared test adds a DataError for each stray point.
 * AddNavPointCheck hands the check to SceneManager.
 */
#include "game/ai/NavPointCheck.hpp"

#include "game/ai/HouseOwner.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/scene/SceneManager.hpp"

#include <functional>
#include <set>

namespace sneak::game {

namespace {

// Collects every match first, parents before children, and only then calls fn. The dynamic_cast
// also accepts derived classes, which is how the abstract HouseOwner finds each concrete owner.
template <class T>
void ForEach(const Scene& scene, const std::function<void(const T&)>& fn) {
    std::vector<T*> found;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        for (const auto& c : o.Components())
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (const auto& child : o.Children())
            walk(*child);
    };
    for (const auto& root : scene.roots)
        walk(*root);
    for (T* t : found)
        fn(*t);
}

} // namespace

void CheckNavPoints(const Scene& scene, DataErrors& errors) {
    DataErrors bakeErrors; // a mesh that does not build is reported by its own check
    std::unique_ptr<NavMesh> mesh = NavMesh::Bake(scene, bakeErrors);
    if (!mesh) return;
    std::set<const SceneObject*> reported; // levels often share their points: say it once
    auto check = [&](const SceneObject* point, const std::string& what) {
        // An unset point is passed over. The insert stands last so that only stray points enter
        // the set; one shared by levels 0 and 3 of an owner is reported for level 0 alone.
        if (point && !mesh->IsOnMesh(point->Position()) && reported.insert(point).second)
            errors.push_back({scene.file, "/objects",
                              what + " @" + point->Path() + " lies off the navigation mesh"});
    };
    ForEach<HouseOwner>(scene, [&](const HouseOwner& owner) {
        for (size_t level = 0; level < owner.patrolPoints.size(); ++level)
            for (const Ref<SceneObject>& p : owner.patrolPoints[level].patrolPoints)
                check(p.Get(), "patrol point of level " + std::to_string(level));
    });
    ForEach<GameManager>(
        scene, [&](const GameManager& gm) { check(gm.playerSpawnPoint.Get(), "spawn point"); });
}

void AddNavPointCheck() {
    SceneManager::AddValidator("nav points", CheckNavPoints);
}

} // namespace sneak::game
