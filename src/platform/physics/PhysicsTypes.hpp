#pragma once

#include <string>

namespace sneak {

struct Scene;
class SceneObject;

// Registers the physics components and the `collider` and `rigidbody` object keys.
void RegisterPhysicsTypes();
// The check of their values in every scene loaded.
void AddPhysicsChecks();

// Where an object of a built scene sits in its data ("/objects/2/children/0"), for the
// messages of scene checks.
std::string DataPathOf(const Scene& scene, const SceneObject& object);

} // namespace sneak
