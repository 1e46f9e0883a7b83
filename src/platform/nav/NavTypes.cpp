/*
 * Ties navigation into the rest of the engine: one function puts the component types and their
 * scene key into the shared registry, the other adds a scene validator that runs a trial bake.
 */
#include "platform/nav/NavTypes.hpp"

#include "platform/nav/NavAgent.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshSettings.hpp"
#include "platform/nav/NavMeshSource.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/scene/SceneManager.hpp"

namespace sneak {

void RegisterNavigationTypes() {
    Registry& r = Registry::Get();
    r.Register<NavMeshSource>("NavMeshSource");
    r.AddObjectKey("navmesh", "NavMeshSource");
    r.Register<NavMeshSettings>("NavMeshSettings");
    r.Register<NavAgent>("NavAgent");
}

void AddNavigationChecks() {
    // A scene whose marked objects give no mesh fails the check.
    SceneManager::AddValidator("navigation mesh", [](const Scene& scene, DataErrors& errors) {
        // The baked mesh is dropped at once; only the errors it reports count.
        NavMesh::Bake(scene, errors);
    });
}

} // namespace sneak
