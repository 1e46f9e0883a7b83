#pragma once

#include <string>

namespace sneak {

struct Scene;
class SceneObject;

// Registers the physics components, the `collider` and `rigidbody` object keys, and
// the check of their values in every scene.
void RegisterPhysicsTypes();

// Where an object of a built scene sits in its data ("/objects/2/children/0"), for the
// messages of scene checks.
std::string DataPathOf(const Scene& scene, const SceneObject& object);

} // namespace sneak
