/*
 * Edits the colliders below its object in a single pass and then destroys its own component, so
 * another run needs a new one.
 */
#include "game/sequences/GenerateColliders.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Mesh.hpp"

#include <vector>

namespace sneak::game {

void GenerateColliders::GanerateColliders() {
    std::vector<Mesh*> meshes;
    Object().GetComponentsInChildren(meshes, true);
    for (Mesh* mesh : meshes) {
        SceneObject& o = mesh->Object();
        // A collider of any shape counts, so hand-placed boxes are kept, and a second mesh on the
        // same object does not add a second collider.
        if (o.GetComponent<Collider>()) continue;
        o.AddComponent<Collider>()->SetShape(ColliderShape::Mesh);
        Log::Info("Add MeshCollider To Object Named " + o.Name());
    }
    GetWorld().Destroy(this);
}

void GenerateColliders::RemoveColliders() {
    std::vector<Collider*> colliders;
    Object().GetComponentsInChildren(colliders, true);
    for (Collider* c : colliders)
        if (Collider* first = c->Object().GetComponent<Collider>()) GetWorld().Destroy(first);
    GetWorld().Destroy(this);
}

} // namespace sneak::game
