/*
 * Registers the physics components with their scene keys and adds a scene check for values physics
 * cannot use. The check walks each root and its children and records faults without stopping at
 * the first. DataPathOf gives each fault its place in the scene data by climbing from the object
 * to its root.
 */
#include "platform/physics/PhysicsTypes.hpp"

#include "platform/object/World.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/scene/SceneManager.hpp"

namespace sneak {

namespace {

void CheckObject(const Scene& scene, const SceneObject& o, DataErrors& errors) {
    auto fail = [&](const std::string& reason) {
        errors.push_back({scene.file, DataPathOf(scene, o), reason});
    };
    for (const auto& comp : o.Components()) {
        if (const auto* c = dynamic_cast<const Collider*>(comp.get())) {
            switch (c->shape) {
            case ColliderShape::Box:
                // Written as a negated test so that NaN fails too; a plain "<= 0" would let it
                // through. The other checks do the same.
                if (!(c->size.x > 0 && c->size.y > 0 && c->size.z > 0))
                    fail("Collider: a box needs a size above 0 on every axis");
                break;
            case ColliderShape::Sphere:
                if (!(c->radius > 0)) fail("Collider: a sphere needs a radius above 0");
                break;
            case ColliderShape::Capsule:
                if (!(c->radius > 0 && c->height > 0))
                    fail("Collider: a capsule needs a radius and a height above 0");
                break;
            case ColliderShape::Mesh:
                // Looks at the object itself, so a Mesh on a parent or child does not count.
                if (!o.GetComponent<Mesh>()) fail("Collider: a mesh collider needs a Mesh");
                break;
            }
        } else if (const auto* b = dynamic_cast<const RigidBody*>(comp.get())) {
            if (!(b->mass > 0)) fail("RigidBody: mass must be above 0");
        }
    }
    for (const auto& child : o.Children())
        CheckObject(scene, *child, errors);
}

} // namespace

std::string DataPathOf(const Scene& scene, const SceneObject& object) {
    std::string path;
    const SceneObject* cur = &object;
    // Climbs to the root, putting each step in front of the path so far. The second child of the
    // first child of root 2 gathers "/children/1", then "/children/0/children/1", and ends as
    // "/objects/2/children/0/children/1".
    while (const SceneObject* parent = cur->Parent()) {
        const auto& kids = parent->Children();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == cur) path = "/children/" + std::to_string(i) + path;
        cur = parent;
    }
    for (size_t i = 0; i < scene.roots.size(); ++i)
        if (scene.roots[i].get() == cur) return "/objects/" + std::to_string(i) + path;
    // The topmost object is not among the scene's roots, so the path goes without a root index.
    return "/objects" + path;
}

void RegisterPhysicsTypes() {
    Registry& r = Registry::Get();
    r.Register<Collider>("Collider");
    r.AddObjectKey("collider", "Collider");
    r.Register<RigidBody>("RigidBody");
    r.AddObjectKey("rigidbody", "RigidBody");
    r.Register<BodyController>("BodyController");
}

void AddPhysicsChecks() {
    // The lambda captures nothing and gets the scene and error list on each call, so it depends on
    // no object's lifetime.
    SceneManager::AddValidator("physics values", [](const Scene& scene, DataErrors& errors) {
        for (const auto& root : scene.roots)
            CheckObject(scene, *root, errors);
    });
}

} // namespace sneak
